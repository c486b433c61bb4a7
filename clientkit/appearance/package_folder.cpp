/*
 * Swaps package folders on disk in steps that an interrupted install can be wound back from. A
 * caller gathers files in a Staging folder; replace then sets the older copies aside, moves the
 * staging folder to the target, and deletes or puts back what it set aside. The hidden folder
 * names carry the state between runs: recover compares them to decide which copies go back.
 * Writing and replacing report failure by throwing, while readIfAny and subfolders turn a read
 * failure into an empty or shorter result.
 */
#include "clientkit/appearance/package_folder.hpp"

#include "clientkit/platform/file_replacement.hpp"

#include <QUuid>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <utility>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

// Empty until useMove sets it, and an empty function means the real move. It covers the moves of
// copies and of the staging folder in replace, not those in recover.
PackageFolders::Move& moveHook() {
    static PackageFolders::Move move;
    return move;
}

void move(const fs::path& from, const fs::path& to) {
    if (moveHook()) {
        moveHook()(from, to);
    } else if (const std::error_code error = FileReplacement::moveToFreeName(from, to)) {
        throw fs::filesystem_error("Couldn't move the folder", from, to, error);
    }
}

std::string freshUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

constexpr std::string_view stagingPrefix = ".installing-";
constexpr std::string_view asidePrefix = ".replaced-";
constexpr std::string_view restorePrefix = ".restore-";

} // namespace

PackageFolders::Staging::Staging(const fs::path& into)
    : path_(into / (std::string(stagingPrefix) + freshUUID())) {
    // Makes only the last level, so `into` must already exist; otherwise this throws and no
    // Staging comes into being.
    fs::create_directory(path_);
}

PackageFolders::Staging::~Staging() {
    std::error_code ignored;
    // After a successful replace the path is gone and this does nothing. Errors are swallowed
    // because the destructor may run while an exception is already unwinding.
    fs::remove_all(path_, ignored);
}

void PackageFolders::write(const fs::path& path, ByteView bytes) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    // The installer says in its own sheet why a package couldn't be installed.
    if (const auto failure = FileReplacement::replace(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            FileReplacement::Told::callerOnly)) {
        throw fs::filesystem_error("Couldn't write the file", path,
                                   std::error_code(failure->code, std::generic_category()));
    }
}

Bytes PackageFolders::read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw fs::filesystem_error("Couldn't read the file", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw fs::filesystem_error("Couldn't read the file", path, std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

std::optional<Bytes> PackageFolders::readIfAny(const fs::path& path, std::optional<std::uintmax_t> limit) {
    std::error_code error;
    if (limit) {
        // The size is checked before reading, so an oversized file is never loaded; one of exactly
        // `limit` bytes still passes.
        const auto size = fs::file_size(path, error);
        if (error || size > *limit) {
            return std::nullopt;
        }
    }
    try {
        return read(path);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

void PackageFolders::replace(const fs::path& staging, const fs::path& target,
                             const std::vector<fs::path>& older) {
    std::vector<fs::path> giving;
    for (const fs::path& path : older) {
        if (std::ranges::find(giving, path) == giving.end()) {
            giving.push_back(path);
        }
    }
    if (std::ranges::find(giving, target) == giving.end()) {
        giving.push_back(target);
    }
    // The aside folder shares the staging folder's UUID: after a crash, whether the staging folder is still
    // there tells whether the install took the place of what was set aside.
    const std::string stagingName = staging.filename().string();
    // With staging folder ".installing-AB12" the install is "AB12" and the aside folder
    // ".replaced-AB12". A staging folder named otherwise gets a fresh UUID, which recover can't
    // pair with it.
    const std::string install =
        stagingName.starts_with(stagingPrefix) ? stagingName.substr(stagingPrefix.size()) : freshUUID();
    const fs::path asideFolder = target.parent_path() / (std::string(asidePrefix) + install);
    std::vector<std::pair<fs::path, fs::path>> aside; // where each copy was, where it is now
    for (const fs::path& path : giving) {
        std::error_code error;
        // symlink_status doesn't follow links, so a dangling link still counts as present and is
        // moved out of the way. Parents are compared as written; a copy from elsewhere is skipped,
        // since recover puts everything back into the one folder by file name.
        if (!fs::exists(fs::symlink_status(path, error)) || path.parent_path() != target.parent_path()) {
            continue;
        }
        try {
            // Made only when there is something to set aside, so a first install leaves no aside
            // folder. Trying again after a failed move is harmless: an existing directory is no
            // error here.
            if (aside.empty()) {
                fs::create_directory(asideFolder);
            }
            const fs::path hidden = asideFolder / path.filename();
            move(path, hidden);
            aside.emplace_back(path, hidden);
        } catch (const fs::filesystem_error&) {
            // It stays where it is; the move below, which never goes over anything, fails and leaves it
            // whole.
        }
    }
    std::error_code ignored;
    try {
        // The turning point: before this move the staging folder exists and recover would put the
        // copies back; after it the name is gone and recover would delete them.
        move(staging, target);
    } catch (const fs::filesystem_error&) {
        for (auto it = aside.rbegin(); it != aside.rend(); ++it) {
            try {
                move(it->second, it->first);
            } catch (const fs::filesystem_error&) {
                // Still whole in the aside folder, where the next start puts it back.
            }
        }
        // Only when it is empty again; otherwise its name says that the install failed, so that the next
        // start puts back what is still in it even though the staging folder will be gone by then.
        if (!fs::remove(asideFolder, ignored) && !aside.empty()) {
            FileReplacement::moveToFreeName(asideFolder,
                                            target.parent_path() / (std::string(restorePrefix) + install));
        }
        // The inner handlers have finished by now, so this passes on the failure of the staging
        // move, not one from putting copies back.
        throw;
    }
    fs::remove_all(asideFolder, ignored);
}

void PackageFolders::recover(const fs::path& folder) {
    std::vector<fs::path> asideFolders;
    std::vector<fs::path> stagingFolders;
    std::error_code error;
    // Names are collected first, so the moves and deletions below don't change the folder while it
    // is being listed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(asidePrefix) || name.starts_with(restorePrefix)) {
            asideFolders.push_back(it->path());
        } else if (name.starts_with(stagingPrefix)) {
            stagingFolders.push_back(it->path());
        }
    }
    std::error_code ignored;
    for (const fs::path& asideFolder : asideFolders) {
        const std::string name = asideFolder.filename().string();
        const bool failed = name.starts_with(restorePrefix);
        const std::string install = name.substr(failed ? restorePrefix.size() : asidePrefix.size());
        // For ".replaced-AB12" this looks for ".installing-AB12": still there means the install
        // never finished. A ".restore-" name already says it failed, so no lookup is needed.
        const bool tookTheirPlace =
            !failed && !fs::exists(folder / (std::string(stagingPrefix) + install), ignored);
        if (!tookTheirPlace) {
            for (fs::directory_iterator it(asideFolder, error), end; !error && it != end;
                 it.increment(error)) {
                const fs::path home = folder / it->path().filename();
                // Whatever already stands at the old place wins; the set-aside copy is then
                // deleted with its folder.
                if (!fs::exists(fs::symlink_status(home, ignored))) {
                    FileReplacement::moveToFreeName(it->path(), home);
                }
            }
        }
        fs::remove_all(asideFolder, ignored);
    }
    // Staging folders go last because their presence is the evidence the loop above reads, also
    // for a later run should this one be cut short.
    for (const fs::path& staging : stagingFolders) {
        fs::remove_all(staging, ignored);
    }
}

std::vector<fs::path> PackageFolders::subfolders(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // is_directory follows links, so a link to a folder is listed too.
        if (it->path().filename().string().starts_with(".") || !it->is_directory(typeError) || typeError) {
            continue;
        }
        folders.push_back(it->path());
    }
    std::ranges::stable_sort(folders, [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return folders;
}

std::vector<std::size_t> PackageFolders::browserOrder(const std::vector<std::string>& names) {
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The C locale's collation orders by code point; its members get the root order instead.
    const icu::Locale locale = std::string_view(icu::Locale::getDefault().getName()) == "en_US_POSIX"
                                   ? icu::Locale::getRoot()
                                   : icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_SUCCESS(status)) {
        // Secondary strength ignores case but keeps accents apart: "Skin" equals "skin", while "e"
        // and "é" differ. With numeric collation "Skin 2" comes before "Skin 10".
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    if (U_FAILURE(status)) {
        // Without a working collator the names keep their given order. Either way each position
        // appears exactly once, which inBrowserOrder needs because it moves each item out.
        return order;
    }
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        UErrorCode compared = U_ZERO_ERROR;
        return collator->compareUTF8(names[a], names[b], compared) == UCOL_LESS;
    });
    return order;
}

void PackageFolders::useMove(Move move) {
    moveHook() = std::move(move);
}

} // namespace velmorin
