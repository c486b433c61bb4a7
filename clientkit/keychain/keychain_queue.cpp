#include "clientkit/keychain/keychain_queue.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/serial_queue.hpp"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <utility>

namespace velmorin {
namespace {

struct Job {
    std::string key;
    std::function<void()> steps;
    // Called on the main thread; holds the receiver's guard, so it is only ever let go there too.
    std::function<void(const KeychainQueue::Failure&)> deliver;
};

// Jobs wait in a list of their own rather than in the serial queue, so that one may still be replaced
// until the worker takes it; the worker is asked to drain the list whenever it was idle.
class Worker {
public:
    static Worker& shared() {
        // Made after the store and its waits, which the jobs use, so that it is destroyed before them,
        // running what is still queued (each failing at once once the program is ending).
        static Worker worker((Keychain::prepare(), "velmorin.keyring"));
        return worker;
    }

    void add(Job job) {
        bool start = false;
        {
            const std::lock_guard lock(mutex_);
            if (!job.key.empty()) {
                std::erase_if(jobs_, [&](const Job& waiting) { return waiting.key == job.key; });
            }
            jobs_.push_back(std::move(job));
            start = !draining_;
            draining_ = true;
        }
        if (start) {
            // Only the worker's own state is captured: no job holds the queue's owner.
            queue_.async([this] { drain(); });
        }
    }

    bool isCurrent() const { return queue_.isCurrent(); }

    std::size_t waiting() {
        const std::lock_guard lock(mutex_);
        return jobs_.size();
    }

private:
    explicit Worker(const char* label) : queue_(label) {}

    void drain() {
        while (true) {
            Job job;
            {
                const std::lock_guard lock(mutex_);
                if (jobs_.empty()) {
                    draining_ = false;
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            KeychainQueue::Failure failure;
            try {
                job.steps();
            } catch (const KeychainUnavailable& error) {
                failure = error.what();
            }
            // With no application nothing would ever take the result (a program's static end).
            if (job.deliver && QCoreApplication::instance() != nullptr) {
                QMetaObject::invokeMethod(
                    mailbox(), [deliver = std::move(job.deliver), failure] { deliver(failure); },
                    Qt::QueuedConnection);
            }
        }
    }

    // Where results are posted: an object of the main thread that lives as long as the program.
    static QObject* mailbox() {
        static QObject* const box = [] {
            auto* made = new QObject;
            if (QCoreApplication::instance() != nullptr) {
                made->moveToThread(QCoreApplication::instance()->thread());
            }
            return made;
        }();
        return box;
    }

    std::mutex mutex_;
    std::deque<Job> jobs_;
    bool draining_ = false;
    // Last, so that it is destroyed first, running what is still queued while the list above lives.
    SerialQueue queue_;

    friend class velmorin::KeychainQueue;
};

Job made(std::string key, QObject* receiver, std::function<void()> steps, KeychainQueue::Done done) {
    Job job{std::move(key), std::move(steps), {}};
    if (done) {
        job.deliver = [guard = QPointer<QObject>(receiver),
                       done = std::move(done)](const KeychainQueue::Failure& failure) {
            if (guard) {
                done(failure);
            }
        };
    }
    return job;
}

} // namespace

void KeychainQueue::run(QObject* receiver, std::function<void()> steps, Done done) {
    Worker::mailbox();
    Worker::shared().add(made({}, receiver, std::move(steps), std::move(done)));
}

void KeychainQueue::replace(std::string key, QObject* receiver, std::function<void()> steps, Done done) {
    Worker::mailbox();
    Worker::shared().add(made(std::move(key), receiver, std::move(steps), std::move(done)));
}

void KeychainQueue::sync(const std::function<void()>& steps) {
    Worker& worker = Worker::shared();
    if (worker.isCurrent()) {
        steps();
        return;
    }
    std::promise<void> ended;
    worker.add(Job{{},
                   [&] {
                       try {
                           steps();
                           ended.set_value();
                       } catch (...) {
                           ended.set_exception(std::current_exception());
                       }
                   },
                   {}});
    ended.get_future().get();
}

std::size_t KeychainQueue::waiting() {
    return Worker::shared().waiting();
}

} // namespace velmorin
