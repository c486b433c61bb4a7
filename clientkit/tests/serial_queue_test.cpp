// A queue whose owner is let go by one of the queue's own jobs: the owner ends on the worker, what was
// queued behind still runs while the owner exists, and nothing waits for itself.
#include "clientkit/platform/serial_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmorin {
namespace {

struct Events {
    std::mutex mutex;
    std::vector<std::string> said;
    void say(std::string what) {
        std::lock_guard lock(mutex);
        said.push_back(std::move(what));
    }
};

// Says "owner gone" once every member declared after it, the queue among them, has ended.
struct GoneMark {
    Events* events;
    std::promise<void>* gone;
    ~GoneMark() {
        events->say("owner gone");
        gone->set_value();
    }
};

struct Owner {
    Owner(Events* events, std::promise<void>* gone) : mark{events, gone} {}
    GoneMark mark;
    std::string name = "owner";
    // Last, so that it ends first, while the name still exists.
    SerialQueue queue{"velmorin.test.owner"};
};

enum class LetGo { whenTheJobEnds, insideTheJob };

class SerialQueueOwner : public ::testing::TestWithParam<LetGo> {};

TEST_P(SerialQueueOwner, EndsOnItsOwnWorkerAfterRunningWhatWasQueued) {
    Events events;
    std::promise<void> gone;
    auto owner = std::make_shared<Owner>(&events, &gone);
    Owner* raw = owner.get();
    std::promise<void> release;
    std::promise<void> finished;
    // The first job holds the owner and waits until the test has let go of its own reference, so that
    // the job's is the last one.
    raw->queue.async(
        [owner, &events, &finished, go = release.get_future().share(), how = GetParam()]() mutable {
            go.wait();
            events.say("first job");
            if (how == LetGo::insideTheJob) {
                owner.reset();
                events.say("first job goes on");
            }
            finished.set_value();
        });
    raw->queue.async([raw, &events] { events.say("queued behind, " + raw->name); });
    owner.reset();
    release.set_value();

    ASSERT_EQ(gone.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard lock(events.mutex);
    if (GetParam() == LetGo::insideTheJob) {
        EXPECT_EQ(events.said, (std::vector<std::string>{"first job", "queued behind, owner", "owner gone",
                                                         "first job goes on"}));
    } else {
        EXPECT_EQ(events.said, (std::vector<std::string>{"first job", "queued behind, owner", "owner gone"}));
    }
}

INSTANTIATE_TEST_SUITE_P(LastReference, SerialQueueOwner,
                         ::testing::Values(LetGo::whenTheJobEnds, LetGo::insideTheJob));

TEST(SerialQueue, DestroyedElsewhereRunsWhatIsQueuedThenEnds) {
    std::vector<int> ran;
    {
        SerialQueue queue("velmorin.test.plain");
        for (int i = 0; i < 100; ++i) {
            queue.async([&ran, i] { ran.push_back(i); });
        }
    }
    ASSERT_EQ(ran.size(), 100u);
    EXPECT_EQ(ran.back(), 99);
}

} // namespace
} // namespace velmorin
