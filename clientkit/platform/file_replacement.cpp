#include "clientkit/platform/file_replacement.hpp"

#include "clientkit/platform/store_notices.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin {

WriteProblem WriteFailure::problemOf(int code) {
    switch (code) {
    case ENOSPC:
    case EDQUOT:
        return WriteProblem::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteProblem::folderUnwritable;
    default:
        return WriteProblem::other;
    }
}

std::string WriteFailure::describe(const std::filesystem::path& file) const {
    return "couldn't " + step + " " + file.string() + ": " + std::strerror(code);
}

namespace FileReplacement {
namespace {

WriteFailure failed(std::string step, int code) {
    return {.problem = WriteFailure::problemOf(code), .code = code, .step = std::move(step)};
}

// Where the file's bytes live: a member who keeps settings.json as a link to a file elsewhere (a folder
// of dotfiles) keeps the link, and the file it names is the one replaced, beside which the temporary is
// made so that the rename stays on one file system. A loop of links is left for the rename to refuse.
std::filesystem::path linkedFile(std::filesystem::path file) {
    std::error_code error;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(file, error); ++hops) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) {
            break;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

std::optional<WriteFailure> replaceNow(const std::filesystem::path& named, std::string_view bytes) {
    const std::filesystem::path file = linkedFile(named);
    std::string aside = file.string() + std::string(asideWord) + "XXXXXX";
    // mkstemp makes the file 0600, with a name no other writer has.
    const int fd = ::mkstemp(aside.data());
    if (fd < 0) {
        return failed("create a file beside", errno);
    }
    const auto abandon = [&](const char* step, int code) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(aside.c_str());
        return failed(step, code);
    };
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            return abandon("write", errno);
        }
        // A short write goes round again, and reports the reason the next one fails.
        written += static_cast<std::size_t>(put);
    }
    // A file system that keeps its blocks until the flush says here that it has no room for them.
    if (::fsync(fd) != 0) {
        return abandon("flush", errno);
    }
    const int closed = ::close(fd);
    if (closed != 0 && errno != EINTR) {
        const int code = errno;
        ::unlink(aside.c_str());
        return failed("close", code);
    }
    if (::rename(aside.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(aside.c_str());
        return failed("replace", code);
    }
    // The rename itself is on the disk once the folder is.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace

std::optional<WriteFailure> replace(const std::filesystem::path& file, std::string_view bytes, Told told) {
    std::optional<WriteFailure> failure = replaceNow(file, bytes);
    if (told == Told::member) {
        StoreNotices::shared().wrote(file.string(), failure);
    }
    return failure;
}

std::error_code moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

} // namespace FileReplacement
} // namespace velmorin
