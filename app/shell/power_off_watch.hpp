#pragma once
// The computer about to power off, from the login manager's PrepareForShutdown signal. Where there is
// no login manager the watch stays silent.
#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace velmorin {

class PowerOffWatch : public QObject {
    Q_OBJECT

public:
    // The login manager on the given bus (the system bus in the program).
    static std::unique_ptr<PowerOffWatch> overBus(QDBusConnection bus);

    bool available() const { return available_; }

signals:
    void willPowerOff();

private:
    PowerOffWatch() = default;
    Q_SLOT void prepareForShutdown(bool starting);

    bool available_ = false;
};

} // namespace velmorin
