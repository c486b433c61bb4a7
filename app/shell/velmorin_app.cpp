#include "app/shell/velmorin_app.hpp"

#include "app/appearance/look.hpp"
#include "app/frame/window_registry.hpp"
#include "app/platform/app_updater.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/shell/app_delegate.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/desktop_platform.hpp"
#include "app/shell/installation.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/menu_lines.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/start_up_rules.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/pictures/remote_images.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "clientkit/sounds/board_sound_player.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace velmorin {

VelmorinApp::VelmorinApp(std::vector<std::string> arguments, UserDefaults* defaults, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)),
      defaults_(defaults != nullptr ? *defaults : UserDefaults::standard()),
      screenshotDirectory_(Snapshots::requestedDirectory(arguments_)) {
    // Screenshot mode reads the member's settings but writes nothing of theirs: no log lines either,
    // from its sample sessions or from anything below.
    if (screenshotDirectory_) {
        DiagnosticLog::shared().discardLines();
    }
    // 1. The delegate.
    delegate_ = std::make_unique<AppDelegate>(defaults_);
    // 2. The desktop adapter; it finds the main window when it needs one.
    Platform::setCurrent(std::make_shared<DesktopPlatform>(
        [this]() -> QWidget* { return windows_ ? windows_->find("main") : nullptr; }));
    // 3.–5. The sound board: no pack of system sounds here, so the chiptune pack is the default.
    SoundBoard::hasMacPack = false;
    SoundBoard::defaultPack = "chiptune";
    SoundBoard::useDefaults(&defaults_);
    SoundBoard::enabled = StartUpRules::soundsEnabled(defaults_);
    // The pack choice is part of the member's appearance, kept by the appearance store, which is made
    // over these settings at its first use.
    AppearanceStore::useSharedDefaults(&defaults_);
    SoundBoard::useChoice(AppearanceStore::sharedSoundChoice());
    // 6. The one session of the process; its event sounds go through the sound board.
    ChatClient::Environment environment{.defaults = &defaults_};
    environment.services.sounds = std::make_shared<BoardSoundPlayer>();
    // A killed client's journaled lines are placed at once, so that the chat-log browser finds them; the
    // screenshot mode leaves the member's logs alone.
    auto transcripts = std::make_shared<FileTranscripts>(defaults_);
    if (!screenshotDirectory_) {
        transcripts->placeJournaled();
    }
    environment.services.transcripts = std::move(transcripts);
    // The outside networks follow this session, play through the same sound board and write through
    // the same chat logs.
    NetworkServices outside;
    outside.sounds = environment.services.sounds;
    outside.transcripts = environment.services.transcripts;
    networks_ = std::make_shared<Networks>(defaults_, std::move(outside));
    environment.services.networks = networks_;
    // Reaches the appearance store only when the session first calls it, after step 8.
    environment.services.appearance = AppearanceStore::sharedLink();
    // The locker is made the same way, over the same settings, and hears of every install and removal.
    LockerSync::useSharedDefaults(&defaults_);
    LockerSync::tellSharedOfInstalls();
    environment.services.locker = LockerSync::sharedLink();
    // Encryption runs for each account whose server offers it, its keys in the desktop's keyring.
    environment.services.encryptionFactory = E2ELinkFactory::standard();
    client_ = std::make_unique<ChatClient>(std::move(environment));
    // Pictures from the member's own server may come from this computer or the member's network.
    connect(client_.get(), &ChatClient::stateChanged, this, [this] {
        const std::optional<std::string> host = client_->serverHost();
        RemoteImages::shared().setOwnServer(host ? std::optional<QString>(qs(*host)) : std::nullopt);
    });
    // 7. The launch guard ran when the process started, before any thread (runVelmorin).

    windows_ = std::make_unique<WindowRegistry>(*client_, defaults_, *networks_);
    menus_ = std::make_unique<AppMenus>(
        SessionModels::appMenus(*client_), defaults_,
        MenuCommands{
            .openWindow = [this](const std::string& id,
                                 const std::optional<std::string>& value) { windows_->open(id, value); },
            .quit = [this] { quit(); }});
    windows_->setMenus([menus = menus_.get()](QMenuBar& bar) { menus->addTo(bar); });

    // 8. Screenshot mode: the settings the session already holds become neutral and volatile.
    if (screenshotDirectory_) {
        Snapshots::Isolated isolated = Snapshots::isolateSettings(defaults_, arguments_);
        snapshotSkins_ = std::move(isolated.skins);
        if (isolated.lookProblem) {
            // Pictures without the look asked for would pass for pictures of it: none are drawn, as
            // when their folder can't be made.
            std::fputs(("velmorin: " + *isolated.lookProblem + "\n").c_str(), stderr);
            QTimer::singleShot(0, this, [] { QCoreApplication::exit(1); });
            return;
        }
        publishLooks(AppearanceStore::shared(), this);
        QTimer::singleShot(0, this, [this, directory = *screenshotDirectory_] {
            Snapshots::run(directory, defaults_, arguments_);
        });
        return;
    }
    // 9. An ordinary application with windows and a menu bar: nothing to switch on here.
    // 10. Only an installed copy moves an installation left under the former name.
    if (Installation::runsInstalled()) {
        Installation::renameAppBundle();
        Installation::migrate(defaults_);
    }
    // Installs a crash cut short are settled before any install of this run.
    PackageWork::recover({SkinStore::folder(), SoundBoard::packsFolder()});
    // The appearance store is made here, over the final settings, and every window follows its look.
    publishLooks(AppearanceStore::shared(), this);
    // 11. The updater exists from now on.
    (void)AppUpdater::shared();
    // 12.
    if (StartUpRules::printsMenus(arguments_)) {
        QTimer::singleShot(StartUpRules::printMenusDelayMs, this, [this] {
            const auto* main = qobject_cast<QMainWindow*>(windows_->find("main"));
            printMenus(main != nullptr ? main->menuBar() : nullptr);
            QCoreApplication::exit(0);
        });
    }
    // 13.
    Log::app().info(StartUpRules::startLine(QSysInfo::prettyProductName().toStdString()));
}

VelmorinApp::~VelmorinApp() {
    AppDelegate::showMain = nullptr;
    Platform::setCurrent(nullptr);
    SoundBoard::useDefaults(nullptr);
    SoundBoard::useChoice({});
    SoundBoard::useLocker({});
    SkinStore::useLocker({});
    LockerSync::useSharedDefaults(nullptr);
    AppearanceStore::useSharedDefaults(nullptr);
}

void VelmorinApp::start() {
    // The scenes are the only windows of screenshot mode, and its options are no items to open.
    if (inScreenshotMode()) {
        return;
    }
    windows_->open(WindowKind::all().front().id);
    QTimer::singleShot(0, this, [this] { delegate_->didFinishLaunching(); });
    openItems(StartUpRules::openedItems(arguments_));
}

MainWindow* VelmorinApp::mainWindow() const {
    QWidget* window = windows_->find("main");
    return window != nullptr ? window->findChild<MainWindow*>() : nullptr;
}

void VelmorinApp::quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // Saving below may run the event loop; a capture due meanwhile must not write pictures for a stopped
    // run and call it a success.
    const int status = inScreenshotMode() ? Snapshots::stop() : 0;
    // Before any window closes, so that closing them leaves the saved list alone.
    delegate_->willTerminate();
    // Every window is asked to close, and none can hold the quit: a sheet that only an answer closes
    // (a challenge) would otherwise keep the program running past a logout or a service manager's
    // SIGTERM. Such a sheet goes with its window when the application ends.
    const QWidgetList open = QApplication::topLevelWidgets();
    for (const QPointer<QWidget>& window : std::vector<QPointer<QWidget>>(open.begin(), open.end())) {
        if (window && window->isVisible()) {
            window->close();
        }
    }
    // exit() ends the loop as it is; quit() would ask the windows once more, and be refused. Screenshot
    // mode stopped before its pictures were written says so with its status.
    quitStatus_ = status;
    QCoreApplication::exit(*quitStatus_);
}

void VelmorinApp::reopen() {
    if (delegate_->shouldHandleReopen(windows_->windows())) {
        for (QWidget* window : windows_->windows()) {
            window->showNormal();
            window->raise();
        }
    }
}

void VelmorinApp::openItems(const std::vector<QString>& urls) {
    if (urls.empty()) {
        return;
    }
    // In sight, asking for attention, but leaving the keys where the member is: in another program, or
    // in a window of ours.
    windows_->open("main", std::nullopt, WindowOpening::bySession);
    if (MainWindow* main = mainWindow()) {
        for (const QString& url : urls) {
            main->openURL(QUrl(url));
        }
    }
}

void VelmorinApp::printMenus(const QMenuBar* bar) {
    if (bar == nullptr) {
        return;
    }
    for (const std::string& line : MenuLines::of(*bar)) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
}

} // namespace velmorin
