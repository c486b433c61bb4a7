/*
 * Folders are made here, and a name is matched to an entry that exists in another letter case,
 * using listings kept in memory by parent folder. A listing is trusted while the parent's
 * modification time equals the recorded one; a folder made here is added to it and the time moved
 * on, so the writer's own work doesn't force a new reading. The lock mutex_ covers listings_ and
 * known_, but is released while a folder is read from disk. The second map, known_, is filled
 * through know and isn't checked against the disk.
 */
#include "clientkit/chatlogs/log_folders.hpp"

#include "protocol/unicode/unicode.hpp"

#include <cerrno>

#include <sys/stat.h>

namespace velmorin {
namespace {

namespace fs = std::filesystem;

std::optional<timespec> changedAt(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mtim;
}

// Asks the open descriptor, so the time belongs to the very folder that mkdirat works in, even if
// its path has since been renamed.
std::optional<timespec> changedAt(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        return std::nullopt;
    }
    return info.st_mtim;
}

bool same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One key for a folder however its path was written.
std::string keyOf(const fs::path& folder) {
    std::string key = folder.lexically_normal().string();
    // Normalizing keeps a trailing slash, so "/logs/a/" and "/logs/./a" meet as "/logs/a" only
    // once it is cut. The size check leaves the root "/" whole.
    if (key.size() > 1 && key.ends_with('/')) {
        key.pop_back();
    }
    return key;
}

} // namespace

// True means that at least one folder was made, so a path that already exists gives false.
bool LogFolders::make(const fs::path& folder) {
    // Up from the folder to the first that exists, then down again making each.
    std::vector<fs::path> missing;
    struct stat info {};
    for (fs::path at = folder; !at.empty() && ::stat(at.c_str(), &info) != 0; at = at.parent_path()) {
        missing.push_back(at);
        // The root is its own parent, so without this the loop would never end if stat failed
        // there too.
        if (at == at.parent_path()) {
            break;
        }
    }
    bool any = false;
    for (auto built = missing.rbegin(); built != missing.rend(); ++built) {
        const fs::path parent = built->parent_path();
        // Held from the first time read to the second, so no other folder made through this object
        // falls between them.
        std::lock_guard lock(mutex_);
        const auto before = changedAt(parent);
        if (::mkdir(built->c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return any;
        }
        any = true;
        made(parent, built->filename().string(), before, changedAt(parent));
    }
    return any;
}

// Unlike make, this returns true for an entry that already exists, whatever its kind. The
// descriptor `at` must be `parent` opened: the path serves only to find the listing.
bool LogFolders::makeIn(const fs::path& parent, int at, const std::string& name) {
    std::lock_guard lock(mutex_);
    // The parent's times are read only when a reader keeps a listing of it: a flood of new
    // conversations in a folder nobody looked up costs one call each.
    const bool kept = listed(parent);
    const auto before = kept ? changedAt(at) : std::nullopt;
    if (::mkdirat(at, name.c_str(), 0700) != 0) {
        return errno == EEXIST;
    }
    if (kept) {
        made(parent, name, before, changedAt(at));
    }
    return true;
}

std::optional<std::string> LogFolders::known(const std::string& folder) {
    std::lock_guard lock(mutex_);
    const auto found = known_.find(folder);
    return found != known_.end() ? std::optional(found->second) : std::nullopt;
}

void LogFolders::know(const std::string& folder, const std::string& entry) {
    std::lock_guard lock(mutex_);
    // Dropping everything bounds the memory and costs only new lookups.
    if (known_.size() >= mostKnown) {
        known_.clear();
    }
    known_.insert_or_assign(folder, entry);
}

bool LogFolders::listed(const fs::path& parent) const {
    return listings_.contains(keyOf(parent));
}

// The caller holds mutex_. A missing time leaves the listing as it was, and its old time then no
// longer matches the changed folder.
void LogFolders::made(const fs::path& parent, const std::string& name, const std::optional<timespec>& before,
                      const std::optional<timespec>& after) {
    const auto found = listings_.find(keyOf(parent));
    if (found == listings_.end() || !before || !after) {
        return;
    }
    Listing& listing = found->second;
    if (listing.listing) {
        listing.madeMeanwhile.push_back(name);
        // The time moves on only if nothing else changed the folder. From 10, a folder made here
        // at 12 gives 12; had another program changed it at 11, `before` would be 11, the record
        // would stay 10 and the next lookup would list again.
        if (same(listing.changedMeanwhile, *before)) {
            listing.changedMeanwhile = *after;
        }
    } else if (listing.known && same(listing.changed, *before)) {
        listing.names.try_emplace(unicode::lowercased(name), name);
        listing.changed = *after;
    }
}

std::optional<std::string> LogFolders::find(const fs::path& parent, const std::string& name) {
    struct stat info {};
    // The exact name wins over a twin in another case. With lstat, a link whose target is gone
    // still counts as an entry.
    if (::lstat((parent / name).c_str(), &info) == 0) {
        return name;
    }
    return listedAs(parent, name);
}

std::optional<std::string> LogFolders::listedAs(const fs::path& parent, const std::string& name) {
    const std::string key = keyOf(parent);
    const std::string wanted = unicode::lowercased(name);
    bool owner = true;
    {
        std::lock_guard lock(mutex_);
        const auto now = changedAt(parent);
        if (!now) {
            return std::nullopt;
        }
        // This creates the entry on first use, and from then on makeIn reads the times of this
        // parent.
        Listing& listing = listings_[key];
        if (listing.known && !listing.listing && same(listing.changed, *now)) {
            const auto found = listing.names.find(wanted);
            return found != listing.names.end() ? std::optional(found->second) : std::nullopt;
        }
        // Another reader listing it already keeps the listing's state; this one lists for itself.
        owner = !listing.listing;
        if (owner) {
            listing.listing = true;
            listing.madeMeanwhile.clear();
            // Taken before the folder is read, so a change during the reading shows as a different
            // time.
            listing.changedMeanwhile = *now;
        }
    }
    // Listed without the lock: the writer makes folders meanwhile, and they are added below.
    std::map<std::string, std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
        std::string found = entry->path().filename().string();
        // When two entries differ only in case, the first one read is kept.
        names.try_emplace(unicode::lowercased(found), std::move(found));
    }
    if (!owner) {
        const auto found = names.find(wanted);
        return found != names.end() ? std::optional(found->second) : std::nullopt;
    }
    std::lock_guard lock(mutex_);
    Listing& listing = listings_[key];
    for (const std::string& made : listing.madeMeanwhile) {
        names.try_emplace(unicode::lowercased(made), made);
    }
    listing.names = std::move(names);
    // A change by another program during the listing leaves the time unmatched: listed again next time.
    listing.changed = listing.changedMeanwhile;
    // After a failed reading the names found so far still serve this call, but the next one lists
    // again.
    listing.known = !error;
    listing.listing = false;
    listing.madeMeanwhile.clear();
    const auto found = listing.names.find(wanted);
    return found != listing.names.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace velmorin
