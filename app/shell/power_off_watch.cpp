/*
 * Subscribes to the login manager's shutdown signal on the given bus and passes it on as a Qt
 * signal.
 */
#include "app/shell/power_off_watch.hpp"

#include "clientkit/logging/log.hpp"

namespace velmorin {

std::unique_ptr<PowerOffWatch> PowerOffWatch::overBus(QDBusConnection bus) {
    std::unique_ptr<PowerOffWatch> watch(new PowerOffWatch);
    watch->available_ =
        bus.isConnected() &&
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"),
                    watch.get(), SLOT(prepareForShutdown(bool)));
    if (!watch->available_) {
        Log::app().info("power-off watch: not available");
    }
    return watch;
}

void PowerOffWatch::prepareForShutdown(bool starting) {
    // The login manager also sends false, when a shutdown is called off or over; that must not
    // count as a power-off.
    if (starting) {
        emit willPowerOff();
    }
}

} // namespace velmorin
