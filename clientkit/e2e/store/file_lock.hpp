#pragma once
// An exclusive lock on a lock file that also excludes other processes (flock). It is not re-entrant: the
// same thread locking the same file again would wait for itself, so that is refused by an assertion.
#include <filesystem>
#include <utility>

namespace velmorin {

class FileLock {
public:
    // Creates the lock file (0600) when absent and waits until the lock is granted. Throws
    // std::system_error when the file cannot be opened or locked.
    explicit FileLock(std::filesystem::path file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Runs the body under the lock of `file` and gives back its result; the lock is released on every path.
    template <typename Body> static auto holding(const std::filesystem::path& file, Body&& body) {
        const FileLock lock(file);
        return std::forward<Body>(body)();
    }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

} // namespace velmorin
