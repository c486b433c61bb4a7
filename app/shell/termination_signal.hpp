#pragma once
// SIGTERM and SIGINT become a call on the main thread, so that a quit from outside takes the same
// road as one from the menu.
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
