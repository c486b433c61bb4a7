// The skin picker driven as a member would, over scratch skins and packs folders and the shared
// appearance store: tiles follow the loaded skin, installs from packages made by the zip tool run off
// the main thread and say how they went, the skin in use is removed, a skin chosen elsewhere is
// missing here, the locker summary has its place, and the picker is drawn.
#include "app/tests/appearance/appearance_pane_support.hpp"

#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/skin_picker.hpp"
#include "clientkit/appearance/loaded_skin.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

class SkinPickerTest : public testing::AppearanceViews {
protected:
    AppearanceStore& store() { return AppearanceStore::shared(); }

    // The tiles' ids in order, the chosen one marked with "*".
    static std::vector<std::string> tiles(const SkinPicker& picker) {
        std::vector<std::string> out;
        for (QAbstractButton* tile :
             picker.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^skin:")))) {
            if (tile->isHidden()) {
                continue;
            }
            out.push_back(tile->objectName().mid(5).toStdString() + (tile->isChecked() ? "*" : ""));
        }
        return out;
    }
    static QPushButton* install(const SkinPicker& picker) {
        return child<QPushButton>(picker, QStringLiteral("installSkin"));
    }
    static QPushButton* remove(const SkinPicker& picker) {
        return child<QPushButton>(picker, QStringLiteral("removeSkin"));
    }
    static std::optional<QString> note(const SkinPicker& picker) {
        auto* label = child<QLabel>(picker, QStringLiteral("skinNote"));
        return label->isHidden() ? std::nullopt : std::optional(label->text());
    }
    static void installAndWait(SkinPicker& picker, const std::filesystem::path& package) {
        picker.install(path(package));
        EXPECT_FALSE(install(picker)->isEnabled());
        ASSERT_TRUE(eventually([&] { return install(picker)->isEnabled(); }));
    }
};

TEST_F(SkinPickerTest, InstallingReplacingFailingAndRemovingAsTheMemberSeesIt) {
    SkinPicker picker(store());
    EXPECT_EQ(tiles(picker), std::vector<std::string>{"none*"});
    EXPECT_TRUE(remove(picker)->isHidden());
    EXPECT_TRUE(child<QLabel>(picker, QStringLiteral("skinNotHere"))->isHidden());

    installAndWait(picker, skinPackage(QStringLiteral("neon"), QStringLiteral("Neon"),
                                       QStringLiteral(R"(,"author":"Ann")")));
    EXPECT_EQ(note(picker), QString::fromUtf8("Installed \u201CNeon\u201D."));
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "neon*"}));
    EXPECT_EQ(store().appearance().skin, "neon");
    EXPECT_FALSE(remove(picker)->isHidden());
    EXPECT_EQ(remove(picker)->text(), QString::fromUtf8("Remove \u201CNeon\u201D"));
    EXPECT_TRUE(child<QAbstractButton>(picker, QStringLiteral("skin:neon"))
                    ->toolTip()
                    .contains(QStringLiteral("Neon by Ann")));
    EXPECT_TRUE(child<QAbstractButton>(picker, QStringLiteral("skin:none"))
                    ->toolTip()
                    .contains(QStringLiteral("Velmorin's own look")));

    // Another skin sorts by name; the same id again replaces the first, under its new name.
    installAndWait(picker, skinPackage(QStringLiteral("aqua"), QStringLiteral("Aqua")));
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "aqua*", "neon"}));
    installAndWait(picker, skinPackage(QStringLiteral("neon"), QStringLiteral("Bright Neon")));
    EXPECT_EQ(note(picker), QString::fromUtf8("Installed \u201CBright Neon\u201D."));
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "aqua", "neon*"}));

    // Choosing a tile makes it the skin; choosing it again changes nothing.
    child<QAbstractButton>(picker, QStringLiteral("skin:aqua"))->click();
    EXPECT_EQ(store().appearance().skin, "aqua");
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "aqua*", "neon"}));
    child<QAbstractButton>(picker, QStringLiteral("skin:aqua"))->click();
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "aqua*", "neon"}));

    // A failed install leaves the skins, the choice and the loaded skin as they were.
    const QString big = folder.filePath(QStringLiteral("big.velskin"));
    testing::writeFile(big, QByteArray(8'000'001, 'x'));
    picker.install(big);
    ASSERT_TRUE(eventually([&] { return install(picker)->isEnabled(); }));
    EXPECT_EQ(note(picker), QStringLiteral("Couldn't install it. A skin is at most 8 MB."));
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "aqua*", "neon"}));
    EXPECT_EQ(store().skin()->manifest().id, "aqua");

    // Removing the skin in use: the default is chosen again everywhere, the note goes.
    remove(picker)->click();
    ASSERT_TRUE(eventually([&] { return tiles(picker) == std::vector<std::string>{"none*", "neon"}; }));
    EXPECT_EQ(store().appearance().skin, std::nullopt);
    EXPECT_EQ(store().skin(), nullptr);
    EXPECT_EQ(note(picker), std::nullopt);
    EXPECT_TRUE(remove(picker)->isHidden());
    EXPECT_FALSE(std::filesystem::exists(skins() / "aqua"));
}

// The note under the tiles speaks of the choice an install left: once the member chooses None or
// another skin it is gone, and choosing the installed skin again doesn't bring it back.
TEST_F(SkinPickerTest, TheInstallNoteGoesOnceTheMemberChoosesAnotherSkin) {
    AppearanceSettingsPane pane(store());
    SkinPicker& picker = *pane.skinPicker();
    const auto choose = [&](const char* id) {
        child<QAbstractButton>(pane, QStringLiteral("skin:") + QLatin1String(id))->click();
    };

    installAndWait(picker, skinPackage(QStringLiteral("neon"), QStringLiteral("Neon")));
    EXPECT_EQ(note(picker), QString::fromUtf8("Installed \u201CNeon\u201D."));
    choose("none");
    EXPECT_EQ(note(picker), std::nullopt);
    choose("neon");
    EXPECT_EQ(note(picker), std::nullopt);

    // A failed install leaves the choice as it was: its note stands until the choice changes.
    const QString big = folder.filePath(QStringLiteral("big.velskin"));
    testing::writeFile(big, QByteArray(8'000'001, 'x'));
    picker.install(big);
    ASSERT_TRUE(eventually([&] { return install(picker)->isEnabled(); }));
    EXPECT_EQ(note(picker), QStringLiteral("Couldn't install it. A skin is at most 8 MB."));
    choose("none");
    EXPECT_EQ(note(picker), std::nullopt);
}

TEST_F(SkinPickerTest, ASkinChosenElsewhereIsMissingHereUntilTheDefaultIsChosen) {
    SkinPicker picker(store());
    store().received({.skin = "faraway"});
    auto* notHere = child<QLabel>(picker, QStringLiteral("skinNotHere"));
    EXPECT_FALSE(notHere->isHidden());
    EXPECT_EQ(notHere->text(),
              QStringLiteral("Your skin isn't on this device yet. Install it here to see it."));
    EXPECT_EQ(tiles(picker), std::vector<std::string>{"none*"});
    EXPECT_TRUE(remove(picker)->isHidden());
    child<QAbstractButton>(picker, QStringLiteral("skin:none"))->click();
    EXPECT_EQ(store().appearance().skin, std::nullopt);
    EXPECT_TRUE(notHere->isHidden());
}

// A skin installed while the pane is open (the desktop opened its file, or another window installed
// it) has its tile and its Remove at once, as a picker made afresh shows it; choosing a tile keeps the
// tiles as they are.
TEST_F(SkinPickerTest, ASkinInstalledElsewhereMeanwhileHasItsTileAndRemoveAtOnce) {
    SkinPicker picker(store());
    SkinStore::install(skinPackage(QStringLiteral("late"), QStringLiteral("Late")));
    ASSERT_NE(store().skin(), nullptr);
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "late*"}));
    EXPECT_FALSE(remove(picker)->isHidden());
    EXPECT_EQ(remove(picker)->text(), QString::fromUtf8("Remove \u201CLate\u201D"));
    SkinPicker again(store());
    EXPECT_EQ(tiles(again), tiles(picker));

    bool done = false;
    installSkinFile(&picker, path(skinPackage(QStringLiteral("later"), QStringLiteral("Later"))),
                    [&done](const SkinInstallResult&) { done = true; });
    ASSERT_TRUE(eventually([&] { return done; }));
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "late", "later*"}));
    QAbstractButton* none = child<QAbstractButton>(picker, QStringLiteral("skin:none"));
    none->click();
    EXPECT_EQ(child<QAbstractButton>(picker, QStringLiteral("skin:none")), none)
        << "choosing a tile made the tiles again";
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none*", "late", "later"}));
}

TEST_F(SkinPickerTest, TheLockerSummarySitsBetweenTheNotesAndTheFooter) {
    auto* summary = new QLabel(QStringLiteral("locker"));
    SkinPicker picker(store(), summary);
    auto* column = qobject_cast<QVBoxLayout*>(picker.layout());
    ASSERT_NE(column, nullptr);
    const int at = column->indexOf(summary);
    EXPECT_EQ(at, column->indexOf(child<QLabel>(picker, QStringLiteral("skinNote"))) + 1);
    EXPECT_EQ(at, column->count() - 2);
    SkinPicker without(store());
    EXPECT_EQ(without.layout()->count(), column->count() - 1);
}

TEST_F(SkinPickerTest, ThePickerIsDrawn) {
    SkinStore::install(skinPackage(QStringLiteral("paper"), QStringLiteral("Paper"), {},
                                   testing::png(160, 108, QColor(0xe8, 0xd8, 0xb0))));
    SkinStore::install(skinPackage(QStringLiteral("neon"), QStringLiteral("Neon & Co <b>"),
                                   QStringLiteral(R"(,"author":"Ann")")));
    SkinStore::install(skinPackage(QStringLiteral("long"), QString(60, QLatin1Char('W'))));
    SkinPicker picker(store(), new QLabel(QStringLiteral("(the locker summary)")));
    picker.setFixedWidth(440);
    picker.adjustSize();
    picker.show();
    EXPECT_EQ(picker.width(), 440);
    EXPECT_EQ(tiles(picker), (std::vector<std::string>{"none", "neon", "paper", "long*"}));
    EXPECT_EQ(child<QAbstractButton>(picker, QStringLiteral("skin:neon"))->accessibleName(),
              QStringLiteral("Neon & Co <b>"));
    testing::saveScreenshots(picker, QStringLiteral("skin-picker"));
}

} // namespace
} // namespace velmorin
