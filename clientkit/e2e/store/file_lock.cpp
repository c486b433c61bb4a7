/*
 * Takes an exclusive flock in the constructor and gives it up in the destructor, while a
 * per-thread list of held paths lets the constructor's assertion catch a thread asking again for a
 * lock it holds.
 */
#include "clientkit/e2e/store/file_lock.hpp"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace velmorin {
namespace {

// Lock files this thread holds, to catch a body that re-enters its own lock.
std::vector<std::filesystem::path>& heldHere() {
    thread_local std::vector<std::filesystem::path> held;
    return held;
}

} // namespace

FileLock::FileLock(std::filesystem::path file) : file_(std::move(file)) {
    assert(std::find(heldHere().begin(), heldHere().end(), file_) == heldHere().end() &&
           "a body must not take its own lock again");
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open the lock " + file_.string());
    }
    // A signal can interrupt the wait with EINTR; only then is the call repeated.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // Saved because close may change errno. The destructor doesn't run when a constructor
            // throws, so the descriptor is closed here.
            const int code = errno;
            ::close(fd_);
            throw std::system_error(code, std::generic_category(), "cannot lock " + file_.string());
        }
    }
    heldHere().push_back(file_);
}

FileLock::~FileLock() {
    auto& held = heldHere();
    held.erase(std::find(held.begin(), held.end(), file_));
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

} // namespace velmorin
