/*
 * Handles launch, quit and reopen for the application. Launching starts the appearance and sound
 * parts and a watch on the system bus, whose power-off signal sets a flag that willTerminate reads
 * later to decide whether the open IM windows are remembered.
 */
#include "app/shell/app_delegate.hpp"

#include "app/appearance/appearance_sync.hpp"
#include "app/shell/power_off_watch.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <QPointer>
#include <QWidget>

namespace velmorin {

AppDelegate::AppDelegate(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {}

void AppDelegate::didFinishLaunching() {
    AppearanceSync::start();
    SoundBoard::adoptLegacyChoice();
    // Sounds of packs the locker installed or deleted are loaded afresh.
    LockerSync::shared().setOnChange([] { SoundBoard::clearSoundCache(); });
    auto watch = PowerOffWatch::overBus(QDBusConnection::systemBus());
    QPointer<AppDelegate> self(this);
    connect(watch.get(), &PowerOffWatch::willPowerOff, this, [self] {
        if (self) {
            self->notePoweringOff();
        }
    });
    // Ownership passes from the smart pointer to this object, so the watch lives as long as the
    // delegate.
    watch.release()->setParent(this);
}

void AppDelegate::willTerminate() {
    // Set before the early return, so it also holds for a quit during power-off.
    ChatClient::setQuitting(true);
    // At power-off the list of open IMs is kept, whatever the setting says.
    if (poweringOff_) {
        return;
    }
    // A setting that was never stored counts as false, so the list is forgotten.
    if (!defaults_.flag(keepWindowsKey).value_or(false)) {
        Conversations::forgetOpenIMs(defaults_);
    }
}

bool AppDelegate::shouldHandleReopen(const std::vector<QWidget*>& windows) const {
    for (const QWidget* window : windows) {
        // A minimized main window does not count as showing, so showMain gets to raise it.
        if (window->objectName() == QLatin1String("mainWindow") && window->isVisible() &&
            !window->isMinimized()) {
            return true;
        }
    }
    if (showMain) {
        showMain();
        return false;
    }
    return true;
}

} // namespace velmorin
