// The Appearance pane driven as a member would, over the shared appearance store with settings and
// skins folders of its own: the tiles, the light-or-dark picker and its notes, the own colorway's
// editor through real colour dialogs, the red problem line, an opened skin file's alert, a change
// reaching the loopback server through a real session, and the pane's pictures.
#include "app/tests/appearance/appearance_pane_support.hpp"

#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_editor.hpp"
#include "app/appearance/skin_picker.hpp"
#include "app/appearance/theme.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/server/loopback_server.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

// Drives a real AppearanceSettingsPane with clicks, keys and colour dialogs, then checks both what
// the shared AppearanceStore holds and what the pane shows back. A change goes from a widget to
// the store, and the pane follows the store, also when a test changes the store directly or
// installs a skin. Alerts and colour dialogs are separate top-level windows, so they are waited
// for and found by object name. The session test carries the path one step further, from the store
// to a loopback server.
class AppearancePaneTest : public testing::AppearanceViews {
protected:
    AppearanceStore& store() { return AppearanceStore::shared(); }
    static QAbstractButton* tile(const QWidget& pane, std::string_view id) {
        // The id is a view with no promised ending zero, so its size is passed along. It must name
        // an existing tile: otherwise child() records a failure and returns null, which the
        // callers here use at once.
        return child<QAbstractButton>(pane,
                                      QStringLiteral("colorway:") +
                                          QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
    }
    // Lists every checked tile, the built-in ones in their order and the own colorway last.
    // Comparing the whole list with one id therefore also proves that no second tile is checked.
    static std::vector<std::string> chosen(const QWidget& pane) {
        std::vector<std::string> out;
        for (const Colorway& colorway : Colorway::builtIn()) {
            if (tile(pane, colorway.id)->isChecked()) {
                out.push_back(colorway.id);
            }
        }
        auto* custom = tile(pane, Colorway::customID);
        // isHidden() tells whether the tile itself was hidden. isVisible() would be false for
        // every tile here, because most of these tests never show the pane.
        if (!custom->isHidden() && custom->isChecked()) {
            out.emplace_back(Colorway::customID);
        }
        return out;
    }
    static QLabel* problem(const QWidget& pane) {
        return child<QLabel>(pane, QStringLiteral("colorwayProblem"));
    }
    static std::optional<QString> shownProblem(const QWidget& pane) {
        QLabel* line = problem(pane);
        // Text left in a hidden line does not count as a problem.
        return line->isHidden() ? std::nullopt : std::optional(line->text());
    }
};

TEST_F(AppearancePaneTest, TheFirstEditOfMyColorsStoresSelectsAndShowsTheOwnColorway) {
    AppearanceSettingsPane pane(store());
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"velmorin"});
    EXPECT_TRUE(tile(pane, Colorway::customID)->isHidden());
    auto* name = child<QLineEdit>(pane, QStringLiteral("colorwayName"));
    EXPECT_EQ(name->text(), QStringLiteral("My Colors"));

    // Moves off the starting choice first, so the change to "custom" below is seen to replace a
    // colorway the member had picked.
    tile(pane, "ocean")->click();
    EXPECT_EQ(store().appearance().colorway, "ocean");
    // One typed character is enough: "My Colors" becomes "My Colors!", and a whole colorway is
    // stored with it, its light colours taken from the starting one.
    QTest::keyClicks(name, QStringLiteral("!"));
    ASSERT_TRUE(store().appearance().custom.has_value());
    EXPECT_EQ(store().appearance().custom->name, "My Colors!");
    EXPECT_EQ(store().appearance().custom->light, ColorwayEditing::starting().light);
    EXPECT_EQ(store().appearance().colorway, "custom");
    EXPECT_FALSE(tile(pane, Colorway::customID)->isHidden());
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"custom"});
    EXPECT_EQ(shownProblem(pane), std::nullopt);

    // 45 characters keep their first 40; a name of spaces is not stored.
    name->clear();
    // Both the stored name and the field are checked, so the field may not keep showing the 5
    // characters that were cut.
    QTest::keyClicks(name, QString(45, QLatin1Char('a')));
    EXPECT_EQ(store().appearance().custom->name, std::string(40, 'a'));
    EXPECT_EQ(name->text(), QString(40, QLatin1Char('a')));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("   "));
    // The three spaces replaced the selected text in the field, but the store still holds the 40
    // letters.
    EXPECT_EQ(store().appearance().custom->name, std::string(40, 'a'));
    // Emitted by hand, as the pane is not shown and no focus leaves the field. Ending the edit
    // puts the stored name back in place of the spaces.
    emit name->editingFinished();
    EXPECT_EQ(name->text(), QString(40, QLatin1Char('a')));
}

TEST_F(AppearancePaneTest, ColoursArePickedWithoutOpacityAndAnUnreadableOneIsRefusedInRed) {
    AppearanceSettingsPane pane(store());
    auto* every = child<QToolButton>(pane, QStringLiteral("everyColor"));
    auto* columns = child<QWidget>(pane, QStringLiteral("everyColorColumns"));
    EXPECT_TRUE(columns->isHidden());
    every->click();
    EXPECT_FALSE(columns->isHidden());

    // One colour: only that field changes, and the own colorway becomes the choice.
    testing::pickColor(*child<ColorWell>(pane, QStringLiteral("dark.card")), QColor(0x10, 0x10, 0x10));
    ASSERT_TRUE(store().appearance().custom.has_value());
    // A copy, kept to compare with the store after the refused pick below.
    const Colorway single = *store().appearance().custom;
    EXPECT_EQ(single.dark.card, "#101010");
    EXPECT_EQ(single.light, ColorwayEditing::starting().light);
    EXPECT_EQ(store().appearance().colorway, "custom");
    EXPECT_EQ(child<ColorWell>(pane, QStringLiteral("dark.card"))->color(), QColor(0x10, 0x10, 0x10));

    // White text on the light window can't be read: refused with its reason, nothing stored.
    testing::pickColor(*child<ColorWell>(pane, QStringLiteral("light.ink")), Qt::white);
    ASSERT_TRUE(shownProblem(pane).has_value());
    // Only the start is compared, so the contrast number that follows in the message is not fixed
    // here.
    EXPECT_TRUE(shownProblem(pane)->startsWith(
        QStringLiteral("Text on the window is hard to read in light mode (contrast ")))
        << shownProblem(pane)->toStdString();
    // The whole colorway is compared, so a refusal may not leave even the one colour changed.
    EXPECT_EQ(*store().appearance().custom, single);
    EXPECT_EQ(problem(pane)->palette().color(QPalette::WindowText), Theme::destructive(pane.palette()));

    // A main colour derives both palettes anew: the single colour is gone, and the problem with it.
    testing::pickColor(*child<ColorWell>(pane, QStringLiteral("mainColor")), QColor(0x33, 0x44, 0x55));
    // The highlight has not been picked yet, so the expected palettes are derived from the picked
    // main colour and #f0a020.
    EXPECT_EQ(*store().appearance().custom, Colorway::derived("My Colors", "#334455", "#f0a020"));
    EXPECT_EQ(shownProblem(pane), std::nullopt);
    testing::pickColor(*child<ColorWell>(pane, QStringLiteral("highlightColor")), QColor(0xff, 0x00, 0x00));
    // The main colour picked before is kept: only the highlight changes, from #f0a020 to #ff0000,
    // and the palettes are derived again from the pair.
    EXPECT_EQ(*store().appearance().custom, Colorway::derived("My Colors", "#334455", "#ff0000"));
}

TEST_F(AppearancePaneTest, AStoredOwnColorwayThatNoLongerPassesShowsWhyAndBlocksNoOtherChoice) {
    Colorway unreadable = ColorwayEditing::starting();
    unreadable.id = "custom";
    // Text in the very colour of its background has no contrast at all, so the light palette is
    // sure to fail the check.
    unreadable.light.ink = unreadable.light.paper;
    // From another device, taken unchecked.
    store().received({.colorway = "ocean", .custom = unreadable});
    AppearanceSettingsPane pane(store());
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"ocean"});
    // The tile can be pressed, but the choice is judged at that moment: the reason appears and
    // "ocean" stays chosen.
    tile(pane, Colorway::customID)->click();
    ASSERT_TRUE(shownProblem(pane).has_value());
    EXPECT_TRUE(shownProblem(pane)->startsWith(QStringLiteral("Text on the window is hard to read")));
    EXPECT_EQ(store().appearance().colorway, "ocean");
    tile(pane, "lime")->click();
    EXPECT_EQ(shownProblem(pane), std::nullopt);
    // Another choice is judged on its own, and the member's own colorway is kept as it came.
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"lime"});
    EXPECT_EQ(*store().appearance().custom, unreadable);
    // A main colour derives it anew.
    testing::pickColor(*child<ColorWell>(pane, QStringLiteral("mainColor")), QColor(0x33, 0x44, 0x55));
    // The derived palettes replace the unreadable ones, so the problem line goes and the own
    // colorway becomes the choice that was refused before.
    EXPECT_EQ(shownProblem(pane), std::nullopt);
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"custom"});
    tile(pane, "lime")->click();
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"lime"});
}

TEST_F(AppearancePaneTest, TheModePickerIsOffWhileTheColorwayOrSkinFixesLightOrDark) {
    AppearanceSettingsPane pane(store());
    auto* mode = child<QComboBox>(pane, QStringLiteral("lightOrDark"));
    auto* note = child<QLabel>(pane, QStringLiteral("schemeNote"));
    auto* skinColors = child<QLabel>(pane, QStringLiteral("skinColorsNote"));
    EXPECT_EQ(mode->currentText(), QStringLiteral("Same as the system"));
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_TRUE(note->isHidden());

    // Emits the signal a member's pick would send, as setting the index from code does not emit
    // it. Row 2 is dark and row 0 follows the system.
    mode->activated(2);
    EXPECT_EQ(store().appearance().mode, AppearanceMode::dark);
    EXPECT_EQ(store().forcedDark(), true);
    mode->activated(0);
    // Following the system is stored as no mode at all, not as a mode of its own.
    EXPECT_EQ(store().appearance().mode, std::nullopt);

    // Midnight fixes dark by itself, so the picker is turned off and the note names the colorway.
    // The note about skin colours stays hidden, as no skin is chosen.
    tile(pane, "midnight")->click();
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("Midnight is always dark."));
    EXPECT_TRUE(skinColors->isHidden());

    // A skin with only dark colours: its note, and it names the skin as always dark; the tiles stay.
    tile(pane, "ocean")->click();
    // Installing also selects the skin, and the pane made earlier must follow without being told.
    SkinStore::install(skinPackage(QStringLiteral("dusk"), QStringLiteral("Dusk"),
                                   testing::darkColors(Colorway::midnight().dark)));
    ASSERT_TRUE(store().skin() != nullptr);
    EXPECT_FALSE(skinColors->isHidden());
    EXPECT_EQ(skinColors->text(),
              QStringLiteral("Dusk has its own colors. Your colorway comes back with no skin."));
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(note->text(), QStringLiteral("Dusk is always dark."));
    // The skin covers the colorway but does not replace it: "ocean" stays stored and checked.
    EXPECT_EQ(chosen(pane), std::vector<std::string>{"ocean"});

    // With the skin gone "ocean" applies again, and as it fixes neither light nor dark, the picker
    // comes back and both notes go.
    store().update([](Appearance& appearance) { appearance.skin.reset(); });
    EXPECT_TRUE(skinColors->isHidden());
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_TRUE(note->isHidden());
}

TEST_F(AppearancePaneTest, AnOpenedSkinFileInstallsAndSaysSo) {
    AppearanceSettingsPane::installAndSay(
        QUrl::fromLocalFile(path(skinPackage(QStringLiteral("neon"), QStringLiteral("Neon")))), nullptr);
    QMessageBox* alert = nullptr;
    // The alert may open after installAndSay returns, so it is waited for.
    ASSERT_TRUE(eventually([&] {
        return (alert = testing::shownWindow<QMessageBox>(QStringLiteral("skinInstalled"))) != nullptr;
    }));
    EXPECT_EQ(alert->text(), QString::fromUtf8("Installed \u201CNeon\u201D"));
    EXPECT_EQ(alert->informativeText(),
              QString::fromUtf8("It's your skin now. Change it in Settings \u2192 Appearance."));
    EXPECT_EQ(store().appearance().skin, "neon");
    ASSERT_NE(store().skin(), nullptr);
    // Both alerts carry the same object name, so this one has to be closed first, or the next wait
    // would find it again.
    alert->close();

    const QString broken = folder.filePath(QStringLiteral("broken.velskin"));
    // A readable zip without the skin.json that a skin package carries, so the install fails on
    // its content.
    testing::zipPack(broken, {{QStringLiteral("readme.txt"), "no manifest"}});
    AppearanceSettingsPane::installAndSay(QUrl::fromLocalFile(broken), nullptr);
    ASSERT_TRUE(eventually([&] {
        return (alert = testing::shownWindow<QMessageBox>(QStringLiteral("skinInstalled"))) != nullptr;
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn't install that skin"));
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_FALSE(alert->informativeText().isEmpty());
    // A failed install leaves the skin chosen before in place.
    EXPECT_EQ(store().appearance().skin, "neon");
    alert->close();
}

TEST_F(AppearancePaneTest, ATilePressedWhileSignedOnReachesTheServer) {
    Keychain::setBackend(makeMemoryKeychain());
    testing::LoopbackServer server(testing::LoopbackServer::Options::withCapabilities({"appearance"}));
    server.addAccount("Ada", "lovelace");
    // The session's settings are apart from the fixture's, which the store uses. They and the
    // timers are declared before the client, so they are destroyed after it.
    auto sessionDefaults = UserDefaults::inMemory();
    ManualTimers timers;
    ChatClient::Environment environment = testing::sessionEnvironment(*sessionDefaults, timers);
    // Joins the shared store to this session; without the link the store would get no sender and
    // the tile's change would stay local.
    environment.services.appearance = AppearanceStore::sharedLink();
    ChatClient client(std::move(environment));
    client.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
    // Signing on alone is not enough: the tile is pressed only once the store also has its sender.
    ASSERT_TRUE(
        eventually([&] { return client.state() == ChatClient::State::signedOn && store().hasSender(); }));

    AppearanceSettingsPane pane(store());
    tile(pane, "lime")->click();
    ASSERT_TRUE(eventually([&] { return server.account("Ada")->appearance.has_value(); }));
    EXPECT_EQ(server.account("Ada")->appearance, (Appearance{.colorway = "lime"}));
    // Once the change has reached the server, the store's own settings hold no mark of an unsent
    // one.
    EXPECT_FALSE(defaults->flag(AppearanceStore::unsyncedKey).has_value());
    // The store outlives this client, so the test waits until the sender is gone before the client
    // is destroyed and later tests use the store.
    client.signOff();
    ASSERT_TRUE(eventually([&] { return !store().hasSender(); }));
}

TEST_F(AppearancePaneTest, ThePaneIsDrawn) {
    SkinStore::install(skinPackage(QStringLiteral("paper"), QStringLiteral("Paper"), {},
                                   testing::png(160, 108, QColor(0xe8, 0xd8, 0xb0))));
    SkinStore::install(skinPackage(QStringLiteral("long"), QString(60, QLatin1Char('W')),
                                   QStringLiteral(R"(,"author":"Ann")")));
    // Each install selected its skin, so the choice is cleared to draw the first picture with no
    // skin chosen.
    store().update([](Appearance& appearance) { appearance.skin.reset(); });
    {
        AppearanceSettingsPane pane(store());
        pane.adjustSize();
        pane.show();
        testing::saveScreenshots(pane, QStringLiteral("settings-appearance"));
        // Its width is the settings form's, whatever the names.
        EXPECT_EQ(pane.width(), 500);
    }
    // Chosen: a skin with a very long unbroken name and its own dark colours, with the editor open.
    SkinStore::install(skinPackage(QStringLiteral("longdark"), QString(50, QLatin1Char('M')),
                                   testing::darkColors(Colorway::midnight().dark)));
    // Drawn as the application draws while the skin keeps it dark.
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so the earlier one is kept and put back at the
    // end; otherwise later tests would draw in dark.
    QApplication::setPalette(AppearanceSync::palette(true, light));
    AppearanceSettingsPane pane(store());
    child<QToolButton>(pane, QStringLiteral("everyColor"))->click();
    pane.adjustSize();
    pane.show();
    // The width holds here too, with an unbroken name of 50 wide letters and the colour columns
    // open.
    EXPECT_EQ(pane.width(), 500);
    testing::saveScreenshots(pane, QStringLiteral("settings-appearance-skin"));
    QApplication::setPalette(light);
}

TEST_F(AppearancePaneTest, InTheSettingsWindowThePaneScrollsAndGrowsWithItsRows) {
    auto client = std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get()});
    Networks networks;
    SettingsWindow window(
        SessionModels::settingsWindow(*client), *defaults, [](const std::string&) {}, networks);
    window.resize(620, 600);
    window.showPane(QStringLiteral("Appearance"));
    window.show();
    QWidget* pane = window.pane(QStringLiteral("Appearance"));
    ASSERT_NE(qobject_cast<AppearanceSettingsPane*>(pane), nullptr);
    // Gives the layout time to settle, because the height read next is the measure for both waits
    // below.
    QTest::qWait(20);
    const int closed = pane->height();
    // Taller than the whole 600 high window, so the pane has to scroll.
    EXPECT_GT(closed, 600);
    testing::saveScreenshots(window, QStringLiteral("settings-window-appearance"));
    child<QToolButton>(*pane, QStringLiteral("everyColor"))->click();
    // Opening the colour columns must make the pane more than 200 taller, not squeeze the rows
    // into the old height; closing them must bring back exactly the first height.
    ASSERT_TRUE(eventually([&] { return pane->height() > closed + 200; }));
    child<QToolButton>(*pane, QStringLiteral("everyColor"))->click();
    ASSERT_TRUE(eventually([&] { return pane->height() == closed; }));
}

} // namespace
} // namespace velmorin
