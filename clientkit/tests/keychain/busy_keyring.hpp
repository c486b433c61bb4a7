/*
 * Occupies the queue with one job that raises a flag, then blocks on a future until release() or
 * the destructor fulfils the promise.
 */
#pragma once
// Holds the keyring's worker, as a prompt nobody answers would, from when it is made until released.
#include "clientkit/keychain/keychain_queue.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace velmorin::testing {

class BusyKeyring {
public:
    BusyKeyring() {
        KeychainQueue::run(nullptr, [busy = busy_, released = release_->get_future().share()] {
            *busy = true;
            released.wait();
        });
        // Returning earlier could leave the blocking job itself still queued, and so counted among
        // those waiting.
        while (!*busy_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~BusyKeyring() { release(); }
    BusyKeyring(const BusyKeyring&) = delete;
    BusyKeyring& operator=(const BusyKeyring&) = delete;

    void release() {
        // The destructor calls this again after a test's own release, and a second set_value would
        // throw.
        if (!released_) {
            released_ = true;
            release_->set_value();
        }
    }

private:
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::promise<void>> release_ = std::make_shared<std::promise<void>>();
    bool released_ = false;
};

} // namespace velmorin::testing
