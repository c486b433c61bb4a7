#pragma once
// SIGTERM, SIGINT and SIGHUP (the terminal closed) become a call on the main thread, so that a quit from
// outside takes the same road as one from the menu, and what a program keeps until it ends is put away.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace velmorin {

class TerminationSignal : public QObject {
    Q_OBJECT

public:
    TerminationSignal(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignal() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velmorin
