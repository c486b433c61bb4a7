// The General, Sounds, Chat Logs and Advanced panes driven as a member would, over a settings file of
// their own: each control writes exactly its key with its type, the enabled rules follow the switches,
// packs made with the zip tool install off the main thread, and every pane is drawn.
#include "app/frame/settings_form.hpp"
#include "app/platform/app_updater.hpp"
#include "app/shell/advanced_settings_pane.hpp"
#include "app/shell/chat_log_settings_pane.hpp"
#include "app/shell/diagnostic_export.hpp"
#include "app/shell/general_settings_pane.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/update_settings_section.hpp"
#include "app/sounds/sound_settings_pane.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <future>
#include <mutex>

namespace velmorin {
namespace {

using testing::eventually;

// Each test gets its own temporary folder, and defaults is pointed at a real file in it. Panes
// write through defaults, while reread opens a second reader over the same path, so checks see
// what reached the file and not what one object holds in memory.
class SettingsFile : public testing::SessionFixture {
protected:
    // Runs before a test body builds anything, so panes and updaters handed *defaults already work
    // on the file.
    void SetUp() override {
        testing::SessionFixture::SetUp();
        defaults = UserDefaults::atFile(path());
    }
    QString path() const { return folder.filePath(QStringLiteral("settings.json")); }
    // What another reader of the file sees.
    std::unique_ptr<UserDefaults> reread() const { return UserDefaults::atFile(path()); }
    std::vector<std::string> keys() const { return reread()->keys(); }

    // Deleted with its contents when the fixture goes, so no test starts with keys left by
    // another.
    QTemporaryDir folder;
};

// Finds a control by type and object name; the settings panes name most controls after the key
// they write. A gtest ASSERT needs a void function, so a miss is recorded under its name and
// nullptr is still returned.
template <class W> W* child(QWidget& pane, const QString& name) {
    W* found = pane.findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

TEST_F(SettingsFile, GeneralSwitchesAndIdlePickerWriteOnlyTheirOwnKeys) {
    GeneralSettingsPane pane(*defaults);
    // The file starts empty, so each box must first show its row's fallback. One click then has to
    // store the opposite: a row falling back to true ends up stored as false.
    for (const auto& row : GeneralSettings::switches) {
        auto* box = child<QCheckBox>(pane, qs(row.key));
        EXPECT_EQ(box->isChecked(), row.fallback) << row.key;
        // The click lands 4 pixels from the left edge, on the tick box itself. A check box wider
        // than its label doesn't react in the blank space beyond it, so a click in the middle
        // could miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        const auto stored = reread();
        EXPECT_EQ(stored->flag(row.key), !row.fallback) << row.key;
    }
    auto* idle = child<QComboBox>(pane, QStringLiteral("idle.minutes"));
    EXPECT_EQ(idle->currentText(), QStringLiteral("10 minutes"));
    // End picks the last entry, as a member would from the keyboard, and that entry is stored as
    // 0.
    QTest::keyClick(idle, Qt::Key_End);
    EXPECT_EQ(reread()->integer("idle.minutes"), 0);
    // One key per switch clicked plus idle.minutes; a larger count would mean some control wrote a
    // key that isn't its own.
    EXPECT_EQ(reread()->keys().size(), GeneralSettings::switches.size() + 1);
    // A change made elsewhere shows at once.
    defaults->set("idle.minutes", 30);
    EXPECT_EQ(idle->currentText(), QStringLiteral("30 minutes"));
}

TEST(ChatLogSettings, EnabledRulesFootersAndShownFolders) {
    using E = ChatLogSettings::Enabled;
    // Either of the first two switches turns on the first and third results, but the second result
    // needs the first switch: (false, true, false) gives {true, false, true}. The third argument
    // stays false in these cases.
    EXPECT_EQ(ChatLogSettings::enabled(false, false, false), (E{false, false, false}));
    EXPECT_EQ(ChatLogSettings::enabled(false, true, false), (E{true, false, true}));
    EXPECT_EQ(ChatLogSettings::enabled(true, false, false), (E{true, true, true}));
    EXPECT_TRUE(
        ChatLogSettings::footer("encrypted").startsWith("Encrypted, one file per conversation per day"));
    EXPECT_TRUE(
        ChatLogSettings::footer("plain").endsWith("Anything on this computer can read them, encrypted IMs "
                                                  "included. Off unless you turn them on."));
    EXPECT_EQ(ChatLogSettings::shown("/home/ann/Documents/Velmorin Logs", "/home/ann"),
              "~/Documents/Velmorin Logs");
    // The home folder must match as a whole path component. "/home/anna" begins with the text
    // "/home/ann", and a bare prefix test would turn it into "~a/Logs".
    EXPECT_EQ(ChatLogSettings::shown("/home/anna/Logs", "/home/ann"), "/home/anna/Logs");
    EXPECT_EQ(ChatLogSettings::shown("/srv/logs", "/home/ann"), "/srv/logs");
}

TEST_F(SettingsFile, ChatLogRowsFollowTheSaveSwitchesAndTheFooterTheFormat) {
    std::vector<std::string> opened;
    // Declared before the pane, so it is destroyed after the pane that was built on its encryption
    // model.
    const auto client = makeClient();
    ChatLogSettingsPane pane(client->encryption(), *defaults,
                             [&opened](const std::string& id) { opened.push_back(id); });
    auto* timestamps = child<QCheckBox>(pane, QStringLiteral("transcripts.timestamps"));
    auto* recent = child<QCheckBox>(pane, QStringLiteral("transcripts.showRecent"));
    auto* format = child<QComboBox>(pane, QStringLiteral("transcripts.format"));
    EXPECT_TRUE(timestamps->isChecked());
    // With nothing being saved all three controls are disabled, yet timestamps still shows its
    // default tick.
    EXPECT_FALSE(timestamps->isEnabled() || recent->isEnabled() || format->isEnabled());
    // Saving rooms alone is the middle case of the enabled rules: timestamps and format come on,
    // showRecent doesn't.
    child<QCheckBox>(pane, QStringLiteral("transcripts.rooms"))->click();
    EXPECT_TRUE(timestamps->isEnabled() && format->isEnabled());
    EXPECT_FALSE(recent->isEnabled());
    EXPECT_EQ(reread()->flag("transcripts.rooms"), true);

    auto* footer = pane.findChild<SettingsFooter*>();
    EXPECT_TRUE(footer->text().startsWith("Plain-text files"));
    format->setCurrentIndex(1);
    // setCurrentIndex doesn't emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand to stand for the member's pick.
    emit format->activated(1);
    EXPECT_EQ(reread()->string("transcripts.format"), "encrypted");
    EXPECT_TRUE(footer->text().startsWith("Encrypted, one file"));

    auto* shown = child<MiddleElidedLabel>(pane, QStringLiteral("logFolder"));
    // No folder is stored yet, so the label falls back to the default one, shortened by the same
    // rule as any other path.
    EXPECT_EQ(shown->fullText(),
              ChatLogSettings::shown(QString::fromStdString(Transcripts::defaultFolder()), QDir::homePath()));
    // 5 + 12 * 22 + 4 = 273 characters, far more than fits in the 200 pixels set below, so the
    // label has to elide. fullText must keep the whole path while text keeps both ends around the
    // ellipsis.
    const QString longPath = "/srv/" + QString("very-long-folder-name/").repeated(12) + "logs";
    defaults->set("transcripts.folder", longPath.toStdString());
    shown->resize(200, shown->height());
    EXPECT_EQ(shown->fullText(), longPath);
    EXPECT_TRUE(shown->text().startsWith("/srv/") && shown->text().endsWith("logs") &&
                shown->text().contains(u'\u2026'));
    child<QPushButton>(pane, QStringLiteral("readChatLogs"))->click();
    EXPECT_EQ(opened, std::vector<std::string>{"chatlogs"});
    // The keys come back in alphabetical order, not the order written (rooms, format, folder). The
    // folder key is the test's own write; timestamps and showRecent were only shown, so they must
    // not appear.
    EXPECT_EQ(keys(),
              (std::vector<std::string>{"transcripts.folder", "transcripts.format", "transcripts.rooms"}));
}

// Adds the locker to the sound board fixture: LockerSync::shared() works on this test's defaults
// for as long as the test runs.
class SoundPane : public testing::SoundBoardFixture {
protected:
    void SetUp() override {
        SoundBoardFixture::SetUp();
        LockerSync::useSharedDefaults(defaults.get());
    }
    void TearDown() override {
        // The shared locker outlives the test and was given a raw pointer, so it is cleared before
        // the base fixture takes down what it points to.
        LockerSync::useSharedDefaults(nullptr);
        SoundBoardFixture::TearDown();
    }
};

TEST_F(SoundPane, PacksInstallOffTheMainThreadAndProblemsShowInRed) {
    SoundSettingsPane pane(*defaults, LockerSync::shared());
    auto* picker = child<QComboBox>(pane, QStringLiteral("soundPack"));
    auto* remove = child<QPushButton>(pane, QStringLiteral("removeSoundPack"));
    // The picker has two entries before any pack is installed; the count returning to 2 later is
    // how the test knows the removal is done.
    EXPECT_EQ(picker->count(), 2);
    EXPECT_FALSE(remove->isEnabled());

    const QString bells = folder.filePath(QStringLiteral("bells.velsounds"));
    testing::zipPack(bells, {{"pack.json", testing::manifest("bells", "Bells", R"("imReceived":"in.wav")",
                                                             R"(,"author":"Ann")")},
                             {"in.wav", testing::wavOfSeconds(0.3)}});
    auto* install = child<QPushButton>(pane, QStringLiteral("installSoundPack"));
    pane.install(bells);
    // The install button marks work in progress: it is disabled by the time install returns and
    // enabled again once the outcome is in, so waiting on it is waiting for the install.
    EXPECT_FALSE(install->isEnabled());
    ASSERT_TRUE(eventually([install] { return install->isEnabled(); }));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Bells by Ann"));
    EXPECT_EQ(choice, "bells");
    EXPECT_TRUE(remove->isEnabled());

    const QString big = folder.filePath(QStringLiteral("big.velsounds"));
    // One byte over 5,000,000, so the limit is counted in decimal megabytes. The content isn't a
    // zip either, and the message expected below is still the one about size.
    testing::writeFile(big, QByteArray(5'000'001, 'x'));
    pane.install(big);
    ASSERT_TRUE(eventually([install] { return install->isEnabled(); }));
    auto* problem = child<QLabel>(pane, QStringLiteral("installProblem"));
    EXPECT_EQ(problem->text(), QStringLiteral("Couldn't install it. A sound pack is at most 5 MB."));
    // The pane is never shown, so isVisible would be false for every child; isHidden tells whether
    // the label itself was hidden.
    EXPECT_FALSE(problem->isHidden());

    remove->click();
    ASSERT_TRUE(eventually([picker] { return picker->count() == 2; }));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(packs() / "bells"));
}

// Installs the same pack twice with both jobs queued together, and records every folder move to
// show that the second starts only after the first has put its pack in place.
TEST_F(SoundPane, TwoInstallsOfOnePackRunOneAfterTheOther) {
    const QString bells = folder.filePath(QStringLiteral("bells.velsounds"));
    testing::zipPack(bells, {{"pack.json", testing::manifest("bells", "Bells", R"("imReceived":"in.wav")")},
                             {"in.wav", testing::wavOfSeconds(0.3)}});
    // Guards moves, because the move hook is called by the install jobs, off the main thread.
    std::mutex lock;
    std::vector<std::string> moves;
    // Reduces a path to its role, since the temporary names vary: a name starting with
    // ".installing-" is "staging", anything directly inside a ".replaced-" folder is "aside", and
    // the rest keep their own name, such as "bells".
    const auto kind = [](const std::filesystem::path& path) {
        const std::string name = path.filename().string();
        return name.starts_with(".installing-")                                   ? std::string("staging")
               : path.parent_path().filename().string().starts_with(".replaced-") ? std::string("aside")
                                                                                  : name;
    };
    // Logs each move and then really renames, so the installs carry on as usual. The inner block
    // lets go of the lock before the disk is touched.
    PackageFolders::useMove([&](const std::filesystem::path& from, const std::filesystem::path& to) {
        {
            const std::lock_guard<std::mutex> held(lock);
            moves.push_back(kind(from) + " > " + kind(to));
        }
        std::filesystem::rename(from, to);
    });
    // Both installs wait behind one held job, so they are queued at once.
    std::promise<void> release;
    // This job blocks the queue until release is set. The future is shared so that the lambda
    // holding it can be copied.
    PackageWork::queue().async([held = release.get_future().share()] { held.wait(); });
    SoundSettingsPane pane(*defaults, LockerSync::shared());
    pane.install(bells);
    pane.install(bells);
    release.set_value();
    // An empty job run synchronously comes back only after the two installs queued ahead of it.
    // The pane's own finishing step may still be pending, hence the wait on the button below.
    PackageWork::queue().sync([] {});
    auto* install = child<QPushButton>(pane, QStringLiteral("installSoundPack"));
    ASSERT_TRUE(eventually([install] { return install->isEnabled(); }));
    // The hook refers to lock, moves and kind, which are locals of this test, so it is removed
    // before they go out of scope.
    PackageFolders::useMove({});
    // The first install finds no earlier pack and needs one move. The second finds "bells" there,
    // sets it aside, then moves its own staging folder in. Overlapping installs would give another
    // sequence.
    EXPECT_EQ(moves, (std::vector<std::string>{"staging > bells", "bells > aside", "staging > bells"}));
    std::vector<std::string> names;
    // Neither a staging folder nor a set-aside copy may be left behind.
    for (const auto& entry : std::filesystem::directory_iterator(packs())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"bells"});
}

TEST_F(SoundPane, APackInstalledFromAPaneClosedMeanwhileStillBecomesTheMembersAndReachesTheLocker) {
    const QString bells = folder.filePath(QStringLiteral("bells.velsounds"));
    testing::zipPack(bells, {{"pack.json", testing::manifest("bells", "Bells", R"("imReceived":"in.wav")")},
                             {"in.wav", testing::wavOfSeconds(0.3)}});
    std::vector<std::string> told;
    // Stands in for the locker and notes each pack it is told of as kind/id, so one install of
    // bells gives "sounds/bells".
    SoundBoard::useLocker({.installed = [&told](std::string_view kind, const std::string& id) {
        told.push_back(std::string(kind) + "/" + id);
    }});
    std::promise<void> release;
    PackageWork::queue().async([held = release.get_future().share()] { held.wait(); });
    {
        // The pane is destroyed while its install still waits behind the held job, so choosing the
        // pack and telling the locker can't depend on the pane being alive.
        SoundSettingsPane pane(*defaults, LockerSync::shared());
        pane.install(bells);
    }
    release.set_value();
    ASSERT_TRUE(eventually([&] { return choice == "bells"; }));
    EXPECT_EQ(told, std::vector<std::string>{"sounds/bells"});
    // The callback holds a reference to told, so it is dropped before that vector goes.
    SoundBoard::useLocker({});
}

// A platform that notes which sound would be played, and from which pack, and ignores every other
// request.
struct PreviewRecorder : ClientPlatform {
    std::vector<std::pair<SoundEvent, std::string>> played;
    void play(SoundEvent event, const std::string& pack) override { played.emplace_back(event, pack); }
    void open(const QUrl&) override {}
    void requestAttention() override {}
    void activate() override {}
};

// installAndSay hands nothing back, so its alert is looked up among the top-level windows by name.
// Success and failure share that name; the visibility check keeps an alert already closed from
// being taken for the next one.
QMessageBox* shownAlert() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("soundPackInstalled") && window->isVisible()) {
            return qobject_cast<QMessageBox*>(window);
        }
    }
    return nullptr;
}

TEST_F(SoundPane, AnOpenedPackageInstallsAndSaysSo) {
    auto platform = std::make_shared<PreviewRecorder>();
    Platform::setCurrent(platform);
    const QString bells = folder.filePath(QStringLiteral("bells.velsounds"));
    testing::zipPack(bells, {{"pack.json", testing::manifest("bells", "Bells", R"("imReceived":"in.wav")")},
                             {"in.wav", testing::wavOfSeconds(0.3)}});
    SoundSettingsPane::installAndSay(QUrl::fromLocalFile(bells), nullptr);
    ASSERT_TRUE(eventually([] { return shownAlert() != nullptr; }));
    QMessageBox* alert = shownAlert();
    EXPECT_EQ(alert->text(), QString::fromUtf8("Installed \u201CBells\u201D"));
    EXPECT_EQ(alert->informativeText(),
              QString::fromUtf8("It's your sound pack now. Change it in Settings \u2192 Sounds."));
    // Exactly one preview is played, from the new pack itself: imReceived, the one event its
    // manifest gives a sound for.
    EXPECT_EQ(platform->played,
              (std::vector<std::pair<SoundEvent, std::string>>{{SoundEvent::imReceived, "bells"}}));
    // Closed before the next install, or the wait below would be met at once by this alert.
    alert->close();

    const QString broken = folder.filePath(QStringLiteral("broken.velsounds"));
    // A readable zip without pack.json, so the failure is about the missing manifest and not the
    // archive.
    testing::zipPack(broken, {{"readme.txt", "no manifest"}});
    SoundSettingsPane::installAndSay(QUrl::fromLocalFile(broken), nullptr);
    ASSERT_TRUE(eventually([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text(), QStringLiteral("Couldn't install that sound pack"));
    EXPECT_EQ(shownAlert()->informativeText(), QStringLiteral("There's no pack.json in it."));
    shownAlert()->close();
    // The current platform is global, so the recorder is taken out before later tests run.
    Platform::setCurrent(nullptr);
}

TEST_F(SoundPane, SwitchesWriteThroughToTheBoard) {
    SoundSettingsPane pane(*defaults, LockerSync::shared());
    auto* room = child<QCheckBox>(pane, QStringLiteral("roomMessage"));
    EXPECT_FALSE(room->isChecked());
    EXPECT_TRUE(child<QCheckBox>(pane, QStringLiteral("buzz"))->isChecked());
    room->click();
    EXPECT_TRUE(SoundBoard::isOn(SoundEvent::roomMessage));
    // One click turns sound off in two places, the stored key and the board's own static flag.
    child<QCheckBox>(pane, QStringLiteral("sounds.on"))->click();
    EXPECT_EQ(defaults->flag("sounds.on"), false);
    EXPECT_FALSE(SoundBoard::enabled);
    // The slider counts in thousandths: 250 is stored as 250 / 1000 = 0.25.
    child<QSlider>(pane, QStringLiteral("volume"))->setValue(250);
    EXPECT_EQ(defaults->number("sounds.volume"), 0.25);
    // enabled is static and outlives the fixture, so it is put back for the tests that follow.
    SoundBoard::enabled = true;
}

// An empty feed yields an AppUpdater with nothing to update from, which is how the tests get a
// pane without the Updates group. Automatic checks are stored as off, so the check box starts
// clear.
AppUpdater::Configuration updaterConfiguration(UserDefaults& defaults, bool withFeed) {
    AppUpdater::Configuration configuration{.feed = withFeed ? "https://127.0.0.1:9/feed" : "",
                                            .publicKey = "a2V5",
                                            .screenshotMode = false,
                                            .arguments = {},
                                            .updater = {}};
    configuration.updater.defaults = &defaults;
    defaults.set(SoftwareUpdater::automaticChecksKey, false);
    return configuration;
}

TEST_F(SettingsFile, AdvancedShowsUpdatesOnlyWithAnUpdater) {
    auto client = makeClient();
    AppUpdater none(updaterConfiguration(*defaults, false));
    AdvancedSettingsPane plain(client->connectionStatus(), none);
    EXPECT_EQ(plain.findChild<QGroupBox*>(QStringLiteral("Updates")), nullptr);
    EXPECT_NE(plain.findChild<QGroupBox*>(QStringLiteral("Troubleshooting")), nullptr);

    AppUpdater updater(updaterConfiguration(*defaults, true));
    AdvancedSettingsPane pane(client->connectionStatus(), updater);
    auto* checks = child<QCheckBox>(pane, QStringLiteral("automaticChecks"));
    auto* downloads = child<QCheckBox>(pane, QStringLiteral("automaticDownloads"));
    EXPECT_FALSE(checks->isChecked());
    EXPECT_FALSE(downloads->isEnabled());
    // The order matters, because click does nothing on a disabled button: checks must be on before
    // downloads can be ticked. Turning checks off again disables downloads but keeps its tick and
    // its stored value.
    checks->click();
    downloads->click();
    checks->click();
    EXPECT_FALSE(downloads->isEnabled());
    EXPECT_TRUE(downloads->isChecked());
    EXPECT_EQ(defaults->flag(SoftwareUpdater::automaticDownloadsKey), true);
    EXPECT_EQ(defaults->flag(SoftwareUpdater::automaticChecksKey), false);
    // Checking by hand stays possible with automatic checks off.
    EXPECT_TRUE(child<QPushButton>(pane, QStringLiteral("checkNow"))->isEnabled());
}

TEST(UpdateSettings, TheFooterSaysWhereUpdatesComeFromUntilAFirstCheck) {
    const QDateTime now = QDateTime::fromString("2025-03-07T12:00:00Z", Qt::ISODate);
    EXPECT_EQ(UpdateSettings::footer(std::nullopt, now), QString::fromUtf8(UpdateSettings::whereFrom));
    // Only the opening words and the closing full stop are compared, which leaves the wording of
    // the time free.
    EXPECT_TRUE(UpdateSettings::footer(now.addSecs(-3 * 3600), now).startsWith("Last checked "));
    EXPECT_TRUE(UpdateSettings::footer(now.addSecs(-3 * 3600), now).endsWith(u'.'));
}

TEST(DiagnosticExport, TheSuggestedNameCarriesTheUtcDate) {
    // 23:30 at five hours behind UTC is 04:30 UTC on the next day, so the name carries the 8th,
    // not the local 7th.
    EXPECT_EQ(diagnosticExportName(QDateTime::fromString("2025-03-07T23:30:00-05:00", Qt::ISODate)),
              QStringLiteral("Velmorin diagnostics 2025-03-08.txt"));
    EXPECT_EQ(diagnosticExportName(QDateTime::fromString("2025-03-07T00:10:00Z", Qt::ISODate)),
              QStringLiteral("Velmorin diagnostics 2025-03-07.txt"));
}

TEST_F(SoundPane, TheFourPanesAndTheWindowAreDrawn) {
    auto client = std::make_unique<ChatClient>(ChatClient::Environment{.defaults = defaults.get()});
    AppUpdater updater(updaterConfiguration(*defaults, true));
    // Factories, not finished widgets: each pane is built, drawn and destroyed before the next one
    // exists.
    const std::vector<std::pair<QString, std::function<QWidget*()>>> panes{
        {"settings-general", [&] { return new GeneralSettingsPane(*defaults); }},
        {"settings-sounds", [&] { return new SoundSettingsPane(*defaults, LockerSync::shared()); }},
        {"settings-chatlogs",
         [&] { return new ChatLogSettingsPane(client->encryption(), *defaults, [](const std::string&) {}); }},
        {"settings-advanced", [&] { return new AdvancedSettingsPane(client->connectionStatus(), updater); }},
    };
    for (const auto& [name, make] : panes) {
        // The panes have no parent to delete them, so the pointer owns each for one turn of the
        // loop.
        std::unique_ptr<QWidget> pane(make());
        pane->adjustSize();
        pane->show();
        testing::saveScreenshots(*pane, name);
    }
    Networks networks;
    SettingsWindow window(
        SessionModels::settingsWindow(*client), *defaults, [](const std::string&) {}, networks);
    window.resize(620, 600);
    window.show();
    testing::saveScreenshots(window, "settings-window");
    // Every page's button on one row at the window's width, in the desktop's face.
    EXPECT_LE(window.findChild<QWidget*>(QStringLiteral("settingsPages"))->sizeHint().width(), 620);
}

} // namespace
} // namespace velmorin
