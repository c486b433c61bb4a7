#pragma once
// A serial work queue: one worker thread that runs submitted jobs in order, so the caller never waits
// for file input and output. Jobs still queued when the queue is destroyed are run first.
//
// A queue may be destroyed by one of its own jobs (a job that held the last reference to the queue's
// owner lets it go on the worker): it then runs what is still queued right there, on the worker, and
// lets the worker end once that job has returned, instead of waiting for itself.
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace velmorin {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Runs the job on the queue and waits for it; never call it from a job on the same queue.
    void sync(const std::function<void()>& job);
    // Whether the caller is running on this queue's worker.
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }
    const std::string& label() const { return label_; }

private:
    // What the worker uses, shared with it so that it outlives a queue destroyed by its own job.
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

} // namespace velmorin
