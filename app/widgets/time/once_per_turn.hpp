#pragma once
// Runs a job once, on the next turn of the event loop, however often it is asked for before then. One
// message may change several things a widget shows (a welcome: the name, the apps, the capabilities);
// the widget is made again once, after them all, not once for each.
#include <QObject>

#include <functional>

namespace velmorin {

class OncePerTurn {
public:
    // The job runs on the owner's thread and never after the owner is gone.
    OncePerTurn(QObject& owner, std::function<void()> job);

    void request();
    bool queued() const { return queued_; }

private:
    QObject& owner_;
    std::function<void()> job_;
    bool queued_ = false;
};

} // namespace velmorin
