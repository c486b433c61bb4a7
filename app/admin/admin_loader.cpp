/*
 * Sends admin queries and runs a timer beside each, the two sharing a `Wait` found by its id. A
 * query answered in time calls `done` once; one answered late calls it twice, first with the
 * refusal and then with the answer.
 */
#include "app/admin/admin_loader.hpp"

#include "clientkit/platform/timers.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QPointer>

namespace velmorin {

AdminLoader::AdminLoader(Operators& operators, Timers& timers, QObject* parent)
    : QObject(parent), operators_(operators), timers_(timers) {}

AdminLoader::~AdminLoader() = default;

void AdminLoader::load(const AdminQuery& query, Done done) {
    // Waits that are over keep their timer until here, not to be destroyed while firing.
    std::erase_if(waits_, [](const auto& entry) { return entry.second.answered || entry.second.timedOut; });
    const uint64_t id = ++next_;
    Wait& wait = waits_[id];
    wait.timer = timers_.make();
    // Reads null once the loader is destroyed, so neither callback reaches a pane that is gone.
    QPointer<AdminLoader> self(this);
    wait.timer->start(answerTime, [self, id, done] {
        if (!self) {
            return;
        }
        const auto found = self->waits_.find(id);
        if (found == self->waits_.end() || found->second.answered || found->second.timedOut) {
            return;
        }
        found->second.timedOut = true;
        done(Refusal{Sentence::words(noAnswer)});
    });
    operators_.admin(query, [self, id, done](const Answer<AdminData>& answer) {
        if (!self) {
            return;
        }
        // A later `load` may have erased a timed-out wait; the answer is passed on all the same.
        if (const auto found = self->waits_.find(id); found != self->waits_.end()) {
            found->second.answered = true;
            found->second.timer->stop();
        }
        done(answer);
    });
}

} // namespace velmorin
