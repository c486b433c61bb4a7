#include "clientkit/e2e/store/private_files.hpp"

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
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

void syncFolder(const std::filesystem::path& folder) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) {
        ::fsync(dir.fd);
    }
}

// What mkstemp turns into a fresh name for the file written beside the real one: its own word, so that no
// other file of the folder (another account's name may end in ".device") is ever taken for one.
constexpr std::string_view asidePrefix = ".tmp-";
constexpr std::string_view asideTemplate = "XXXXXX";

bool isAsideName(std::string_view name, std::string_view of) {
    if (name.size() != of.size() + asidePrefix.size() + asideTemplate.size() || !name.starts_with(of) ||
        name.substr(of.size(), asidePrefix.size()) != asidePrefix) {
        return false;
    }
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
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

void write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::string aside = file.string() + std::string(asidePrefix) + std::string(asideTemplate);
    // mkstemp creates the file 0600.
    const Descriptor out(::mkstemp(aside.data()));
    if (out.fd < 0) {
        failWith(errno, "cannot create a file beside", file);
    }
    const auto abandon = [&](const char* what) {
        const int code = errno;
        ::unlink(aside.c_str());
        failWith(code, what, file);
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(out.fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            abandon("cannot write");
        }
        written += static_cast<std::size_t>(put);
    }
    if (::fsync(out.fd) != 0) {
        abandon("cannot flush");
    }
    if (::rename(aside.c_str(), file.c_str()) != 0) {
        abandon("cannot replace");
    }
    syncFolder(file.parent_path());
}

void removeLeftovers(const std::filesystem::path& file) {
    const std::string of = file.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end; it.increment(error)) {
        if (isAsideName(it->path().filename().string(), of)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace velmorin::PrivateFiles
