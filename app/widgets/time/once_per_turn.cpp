/*
 * Folds repeated requests into one queued call, with a flag that stays set from the first request
 * until the event loop delivers it.
 */
#include "app/widgets/time/once_per_turn.hpp"

#include <QMetaObject>

#include <utility>

namespace velmorin {

OncePerTurn::OncePerTurn(QObject& owner, std::function<void()> job) : owner_(owner), job_(std::move(job)) {}

void OncePerTurn::request() {
    if (std::exchange(queued_, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        &owner_,
        [this] {
            // Cleared before the job runs, so a request made inside the job queues another turn
            // instead of being dropped.
            queued_ = false;
            job_();
        },
        Qt::QueuedConnection);
}

} // namespace velmorin
