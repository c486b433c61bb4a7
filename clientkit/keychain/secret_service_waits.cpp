// How long a call to the Secret Service may wait. A call can wait on the member (an unlock prompt) or on
// a daemon that never answers, and libsecret's own calls wait for ever; each call here holds a
// cancellable that a watcher thread cancels at its deadline, or at once when the program ends, so that
// no thread (the main one, a pool's, a queue's) is held past either.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/secret_service_support.hpp"

#include <glib-unix.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velmorin {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough to find and type the keyring's password at its prompt.
constexpr std::chrono::milliseconds defaultWaitLimit = std::chrono::seconds(60);

class SecretServiceWaits {
public:
    static SecretServiceWaits& shared() {
        static SecretServiceWaits waits;
        return waits;
    }

    ~SecretServiceWaits() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (watcher_.joinable()) {
            watcher_.join();
        }
    }

    // Null when the program is ending: the call is not made.
    GCancellable* begin() { return beginFor(limit()); }
    // Cancelled when the program ends (or after `longest`): for a wait that only the end must cut short.
    GCancellable* beginFor(std::chrono::milliseconds longest) {
        const std::lock_guard lock(mutex_);
        if (ending_) {
            return nullptr;
        }
        if (!watcher_.joinable()) {
            watcher_ = std::thread([this] { watch(); });
        }
        GCancellable* cancellable = g_cancellable_new();
        waiting_.emplace(cancellable, Clock::now() + longest);
        changed_.notify_all();
        return cancellable;
    }

    void end(GCancellable* cancellable) {
        {
            const std::lock_guard lock(mutex_);
            waiting_.erase(cancellable);
        }
        g_object_unref(cancellable);
    }

    void setEnding(bool ending) {
        std::vector<GCancellable*> cancelled;
        {
            const std::lock_guard lock(mutex_);
            ending_ = ending;
            if (ending) {
                cancelled = takeAll([](Clock::time_point) { return true; });
            }
        }
        cancel(cancelled);
    }

    bool ending() {
        const std::lock_guard lock(mutex_);
        return ending_;
    }

    std::chrono::milliseconds limit() {
        const std::lock_guard lock(mutex_);
        return limit_;
    }

    std::chrono::milliseconds setLimit(std::chrono::milliseconds limit) {
        const std::lock_guard lock(mutex_);
        return std::exchange(limit_, limit);
    }

private:
    SecretServiceWaits() = default;

    // Takes a reference to each cancellable picked, so it is cancelled outside the lock: cancelling runs
    // libsecret's handlers, which must not meet this lock.
    template <typename Pick> std::vector<GCancellable*> takeAll(Pick pick) {
        std::vector<GCancellable*> picked;
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (pick(it->second)) {
                picked.push_back(G_CANCELLABLE(g_object_ref(it->first)));
                it = waiting_.erase(it);
            } else {
                ++it;
            }
        }
        return picked;
    }

    static void cancel(const std::vector<GCancellable*>& cancellables) {
        for (GCancellable* cancellable : cancellables) {
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
    }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const Clock::time_point now = Clock::now();
            std::vector<GCancellable*> due =
                takeAll([now](Clock::time_point deadline) { return deadline <= now; });
            if (!due.empty()) {
                lock.unlock();
                cancel(due);
                lock.lock();
                continue;
            }
            if (waiting_.empty()) {
                changed_.wait(lock);
                continue;
            }
            Clock::time_point next = Clock::time_point::max();
            for (const auto& [cancellable, deadline] : waiting_) {
                next = std::min(next, deadline);
            }
            changed_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<GCancellable*, Clock::time_point> waiting_;
    std::chrono::milliseconds limit_ = defaultWaitLimit;
    bool ending_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};

thread_local GCancellable* current = nullptr;

std::atomic<int> quitSignalFd{-1};

// Gives up every call, this one too, when a quit signal arrives while this thread waits.
GSource* attachQuitWatch(GMainContext* context) {
    const int fd = quitSignalFd.load();
    if (fd < 0) {
        return nullptr;
    }
    GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
    const GUnixFDSourceFunc quit = [](gint, GIOCondition, gpointer) -> gboolean {
        SecretServiceWaits::shared().setEnding(true);
        return G_SOURCE_REMOVE;
    };
    g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(quit)), nullptr,
                          nullptr);
    g_source_attach(source, context);
    return source;
}

} // namespace

namespace secret_service {

Waiting::Waiting() : cancellable_(SecretServiceWaits::shared().begin()), outer_(current) {
    if (cancellable_ == nullptr) {
        throw KeychainUnavailable("The keyring was not asked: the program is ending");
    }
    current = cancellable_;
}

Waiting::~Waiting() {
    current = outer_;
    SecretServiceWaits::shared().end(cancellable_);
}

GCancellable* cancellable() {
    return current;
}

bool givenUp(const GError* error) {
    return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
           current != nullptr && g_cancellable_is_cancelled(current);
}

void failGivenUp(const char* action) {
    throw KeychainUnavailable(
        std::string("The keyring could not ") + action + ": " +
        (SecretServiceWaits::shared().ending() ? "the program is ending" : "it did not answer in time"));
}

Awaited::Awaited(void* call, Start start) {
    struct Pending {
        GAsyncResult* result = nullptr;
    };
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* pending = new Pending;
    start(
        call, current,
        [](GObject*, GAsyncResult* result, gpointer data) {
            static_cast<Pending*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
        },
        pending);
    // Cancelling wakes the wait.
    GSource* cancelled = g_cancellable_source_new(current);
    const GCancellableSourceFunc wake = [](GCancellable*, gpointer) -> gboolean { return G_SOURCE_REMOVE; };
    g_source_set_callback(cancelled, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(wake)),
                          nullptr, nullptr);
    g_source_attach(cancelled, context);
    GSource* quitWatch = attachQuitWatch(context);
    while (pending->result == nullptr && !g_cancellable_is_cancelled(current)) {
        g_main_context_iteration(context, TRUE);
    }
    // Given up at its deadline: a moment to end as cancelled, as a call that is not stuck does. Given up
    // because the program is ending, it is left at once: the end comes within a second, however many
    // calls wait on prompts, and a prompt nobody answers may never let a cancelled call finish.
    // The end coming during that moment cuts it short too: a quit from the main thread wakes it through
    // `ending`, a quit signal through the watch that cancels every call.
    constexpr std::chrono::milliseconds graceLength(1'000);
    GCancellable* ending =
        pending->result == nullptr ? SecretServiceWaits::shared().beginFor(graceLength * 2) : nullptr;
    if (ending != nullptr) {
        bool graceOver = false;
        GSource* grace = g_timeout_source_new(static_cast<guint>(graceLength.count()));
        g_source_set_callback(
            grace,
            [](gpointer over) -> gboolean {
                *static_cast<bool*>(over) = true;
                return G_SOURCE_REMOVE;
            },
            &graceOver, nullptr);
        g_source_attach(grace, context);
        GSource* ended = g_cancellable_source_new(ending);
        g_source_set_callback(ended, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(wake)),
                              nullptr, nullptr);
        g_source_attach(ended, context);
        while (pending->result == nullptr && !graceOver && !g_cancellable_is_cancelled(ending)) {
            g_main_context_iteration(context, TRUE);
        }
        g_source_destroy(ended);
        g_source_unref(ended);
        g_source_destroy(grace);
        g_source_unref(grace);
        SecretServiceWaits::shared().end(ending);
    }
    if (quitWatch != nullptr) {
        g_source_destroy(quitWatch);
        g_source_unref(quitWatch);
    }
    g_source_destroy(cancelled);
    g_source_unref(cancelled);
    g_main_context_pop_thread_default(context);
    if (pending->result != nullptr) {
        result_ = pending->result;
        delete pending;
        g_main_context_unref(context);
        return;
    }
    // Left behind with the context it would end on, which nothing runs any more: kept where they can be
    // found, a few bytes for each call given up this way.
    static std::mutex leftMutex;
    static std::vector<std::pair<GMainContext*, Pending*>> left;
    const std::lock_guard lock(leftMutex);
    left.emplace_back(context, pending);
}

Awaited::~Awaited() {
    if (result_ != nullptr) {
        g_object_unref(result_);
    }
}

} // namespace secret_service

void Keychain::setEnding(bool ending) {
    SecretServiceWaits::shared().setEnding(ending);
}

void Keychain::watchQuitSignal(int fd) {
    quitSignalFd.store(fd);
}

std::chrono::milliseconds Keychain::setWaitLimit(std::chrono::milliseconds limit) {
    return SecretServiceWaits::shared().setLimit(limit);
}

std::chrono::milliseconds Keychain::waitLimit() {
    return SecretServiceWaits::shared().limit();
}

} // namespace velmorin
