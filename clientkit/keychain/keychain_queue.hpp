#pragma once
// Every keyring call runs on one worker, in the order asked: a save waits up to the wait limit on an
// unlock prompt, and the main thread must keep turning meanwhile, while a save and then a delete of an
// account still apply in that order. Keychain's own calls wait here for their turn; the main thread asks
// with `run`, and what a job ended with comes back on the main thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace velmorin {

class KeychainQueue {
public:
    // Nothing when the steps ran through; otherwise the keyring's sentence for what failed.
    using Failure = std::optional<std::string>;
    using Done = std::function<void(const Failure&)>;

    // Runs `steps` (Keychain calls) on the worker after everything asked before; `done` then runs on the
    // main thread, unless `receiver` is gone by then. Call it on the main thread.
    static void run(QObject* receiver, std::function<void()> steps, Done done = {});
    // The same, but a later job filed under the same key takes the place of this one while it has not
    // started, and this one's `done` is never called: a flood of requests for one thing (a session's
    // saved sign-on) keeps only the latest waiting.
    static void replace(std::string key, QObject* receiver, std::function<void()> steps, Done done = {});

    // Runs the steps on the worker in their turn and waits for them, passing on what they throw; runs
    // them at once when called from a job.
    static void sync(const std::function<void()>& steps);

    // Jobs asked for and not yet started.
    static std::size_t waiting();
};

} // namespace velmorin
