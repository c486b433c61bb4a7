#pragma once
// The computer going to sleep and waking up, from the login manager's PrepareForSleep signal on the
// system bus. Where there is no login manager the watcher is "not available" and stays silent.
#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace velmorin {

class SleepWake : public QObject {
    Q_OBJECT

public:
    // The login manager on the system bus.
    static std::unique_ptr<SleepWake> system();
    // The login manager on the given bus; tests use a private one.
    static std::unique_ptr<SleepWake> overBus(QDBusConnection bus);
    // A watcher fed only through `reportPrepareForSleep`.
    static std::unique_ptr<SleepWake> manual();

    bool available() const { return available_; }
    bool asleep() const { return asleep_; }

    // The login manager's report: true before sleeping, false after waking. Repeats are ignored.
    void reportPrepareForSleep(bool sleeping);

signals:
    void willSleep();
    void didWake();

private:
    explicit SleepWake(bool available);
    Q_SLOT void prepareForSleep(bool sleeping);

    bool available_;
    bool asleep_ = false;
};

} // namespace velmorin
