#pragma once
// The one writer of every file the app replaces: settings, the account and network stores in them, buddy
// icons, installed packages, the encryption keys. It exists because the obvious ways lose the file on a
// full disk: a buffered write reports success, the flush that fails with ENOSPC goes unnoticed, and the
// rename puts an empty temporary over the member's file. Here the new bytes go to a temporary beside the
// file, every write is checked (a short write too), the temporary is flushed to the disk and only then
// renamed over the file, and the folder is flushed after it; on any failure the temporary is removed, the
// old file stays whole, and the failure says why. Failures and the next success are told to StoreNotices,
// which tells the member once, in the window, that changes can't be saved.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace velmorin {

// Why a file couldn't be written, as the member is told it.
enum class WriteProblem { diskFull, folderUnwritable, other };

struct WriteFailure {
    WriteProblem problem = WriteProblem::other;
    // The errno of the step that failed, and which step it was ("write", "flush", "replace", …).
    int code = 0;
    std::string step;

    static WriteProblem problemOf(int code);
    // For the diagnostic log: "couldn't flush /path: No space left on device".
    std::string describe(const std::filesystem::path& file) const;
};

namespace FileReplacement {

// Who hears of a failure: the member (a store's file), or only the caller, which tells the member in the
// window that asked (a package being installed).
enum class Told { member, callerOnly };

// Replaces `file` whole with `bytes` (made 0600, as the file is the member's own). Nothing on success.
std::optional<WriteFailure> replace(const std::filesystem::path& file, std::string_view bytes,
                                    Told told = Told::member);

// Moves a file or folder to a name where nothing is (a damaged file set aside, a log turned over, a
// package folder swapped in): never over anything, so that a move can't stand in for a replacement.
std::error_code moveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);

// What replace() calls the temporary beside `file`: the file's name, this word, then six letters.
constexpr std::string_view asideWord = ".tmp-";

} // namespace FileReplacement
} // namespace velmorin
