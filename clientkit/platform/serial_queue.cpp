#include "clientkit/platform/serial_queue.hpp"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include <pthread.h>

namespace velmorin {
namespace {

// The worker shows its queue's label (without the common "velmorin.") in the process's thread list, so
// that a profile or top tells the queues apart; Linux keeps 15 bytes of it.
void nameWorker(std::string_view label) {
    constexpr std::string_view common = "velmorin.";
    if (label.starts_with(common)) {
        label.remove_prefix(common.size());
    }
    const std::string name(label.substr(0, 15));
    ::pthread_setname_np(::pthread_self(), name.c_str());
}

} // namespace

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;

    // The next job, or nothing once the queue is empty; waits for one unless `wait` is false.
    std::function<void()> next(bool wait) {
        std::unique_lock lock(mutex);
        if (wait) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        }
        if (jobs.empty()) {
            return {};
        }
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }
};

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()), worker_([state = state_, label = label_] {
          nameWorker(label);
          run(state);
      }) {}

SerialQueue::~SerialQueue() {
    if (isCurrent()) {
        // Destroyed by a job of its own: joining would wait for this very call. What is queued runs now,
        // while the owner still holds what those jobs use; the worker then finds the queue stopped and
        // empty once the job that got here returns, and ends on its own.
        while (std::function<void()> job = state_->next(false)) {
            job();
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
        }
        worker_.detach();
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    worker_.join();
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& job) {
    std::promise<void> done;
    async([&] {
        job();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::run(const std::shared_ptr<State>& state) {
    // Only the shared state is touched here: the queue itself may be gone once a job has been let go.
    while (std::function<void()> job = state->next(true)) {
        job();
    }
}

} // namespace velmorin
