/*
 * Turns the login manager's D-Bus signal into willSleep and didWake. The bus calls the private
 * slot, which hands over to reportPrepareForSleep(), where a manual watcher is fed directly, so
 * both share the check for repeats. When the service or the connection is missing, the watcher is
 * still returned, marked as not available.
 */
#include "clientkit/platform/sleep_wake.hpp"

#include "clientkit/logging/log.hpp"

#include <QDBusConnectionInterface>

namespace velmorin {
namespace {

constexpr auto service = "org.freedesktop.login1";
constexpr auto path = "/org/freedesktop/login1";
constexpr auto interface = "org.freedesktop.login1.Manager";

} // namespace

SleepWake::SleepWake(bool available) : available_(available) {}

std::unique_ptr<SleepWake> SleepWake::system() {
    return overBus(QDBusConnection::systemBus());
}

std::unique_ptr<SleepWake> SleepWake::overBus(QDBusConnection bus) {
    // The order matters: the interface is asked about the service only once the bus is connected
    // and the pointer is known not to be null.
    const bool reachable = bus.isConnected() && bus.interface() != nullptr &&
                           bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
    std::unique_ptr<SleepWake> watcher(new SleepWake(reachable));
    // Naming the service makes the bus deliver only the login manager's own signal.
    if (!reachable ||
        !bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                     QStringLiteral("PrepareForSleep"), watcher.get(), SLOT(prepareForSleep(bool)))) {
        Log::connection().info("sleep and wake: not available");
        watcher->available_ = false;
    }
    return watcher;
}

std::unique_ptr<SleepWake> SleepWake::manual() {
    return std::unique_ptr<SleepWake>(new SleepWake(true));
}

void SleepWake::prepareForSleep(bool sleeping) {
    reportPrepareForSleep(sleeping);
}

void SleepWake::reportPrepareForSleep(bool sleeping) {
    // The state starts as awake, so a first report of false emits nothing; true, true, false gives
    // one willSleep and one didWake.
    if (sleeping == asleep_) {
        return;
    }
    asleep_ = sleeping;
    if (sleeping) {
        emit willSleep();
    } else {
        emit didWake();
    }
}

} // namespace velmorin
