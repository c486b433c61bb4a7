/*
 * Creates private folders, reads files whole, and passes writes to FileReplacement, turning its
 * failures into std::system_error. Writing goes through a temporary beside the real file, and a
 * crash can leave that temporary behind; the cleanup recognises such names by their exact shape.
 * Reading and writing report their failures, whereas the cleanup ignores its own.
 */
#include "clientkit/e2e/store/private_files.hpp"

#include "clientkit/platform/file_replacement.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmorin::PrivateFiles {
namespace {

[[noreturn]] void failWith(int code, const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(code, std::generic_category(), what + " " + path.string());
}

// Closes the descriptor on every path.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        // A failed open leaves a negative value, which must not be closed.
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A copy would close the same number twice, and by then the number might belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// The one writer's temporary beside the real file: its own word, so that no other file of the folder
// (another account's name may end in ".device") is ever taken for one.
constexpr std::string_view asidePrefix = FileReplacement::asideWord;
// Only the length counts here: six characters follow the aside word.
constexpr std::string_view asideTemplate = "XXXXXX";

bool isAsideName(std::string_view name, std::string_view of) {
    if (name.size() != of.size() + asidePrefix.size() + asideTemplate.size() || !name.starts_with(of) ||
        name.substr(of.size(), asidePrefix.size()) != asidePrefix) {
        return false;
    }
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    return std::ranges::all_of(name.substr(of.size() + asidePrefix.size()),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.has_parent_path()) {
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) {
            failWith(error.value(), "cannot create", folder.parent_path());
        }
    }
    // mkdir sets the mode as it creates the folder, so there is no moment with wider access.
    // EEXIST is accepted because the folder usually exists already, or another process may have
    // just made it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        failWith(errno, "cannot create", folder);
    }
}

std::optional<std::vector<uint8_t>> read(const std::filesystem::path& file) {
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failWith(errno, "cannot open", file);
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failWith(errno, "cannot read", file);
        }
        if (got == 0) {
            return bytes;
        }
        // A read may return fewer bytes than asked, so only the count received is added; the end
        // of the file is a read of zero, not a short one.
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

void write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    if (const auto failure = FileReplacement::replace(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        failWith(failure->code, "cannot " + failure->step, file);
    }
}

void removeLeftovers(const std::filesystem::path& file) {
    const std::string of = file.filename().string();
    std::error_code error;
    // If the folder is missing or can't be listed, the error is set and the loop doesn't run, so a
    // first load simply finds nothing to clean.
    for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (isAsideName(it->path().filename().string(), of)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace velmorin::PrivateFiles
