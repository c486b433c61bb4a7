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

bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// One key for a folder however its path was written.
std::string keyOf(const fs::path& folder) {
    std::string key = folder.lexically_normal().string();
    if (key.size() > 1 && key.ends_with('/')) {
        key.pop_back();
    }
    return key;
}

} // namespace

bool LogFolders::make(const fs::path& folder) {
    // Up from the folder to the first that exists (its parent, in the usual case of a new conversation),
    // then down again making each.
    std::vector<fs::path> missing;
    struct stat info {};
    for (fs::path at = folder; !at.empty() && ::stat(at.c_str(), &info) != 0; at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) {
            break;
        }
    }
    bool made = false;
    for (auto built = missing.rbegin(); built != missing.rend(); ++built) {
        const fs::path parent = built->parent_path();
        // The listing of the parent learns of the new folder together with the parent's new time of change,
        // so that a reader neither misses it nor lists the parent again for it.
        std::lock_guard lock(mutex_);
        const auto before = changedAt(parent);
        if (::mkdir(built->c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return made;
        }
        made = true;
        const auto after = changedAt(parent);
        const auto found = listings_.find(keyOf(parent));
        if (found == listings_.end() || !before || !after) {
            continue;
        }
        Listing& listing = found->second;
        const std::string name = built->filename().string();
        if (listing.listing) {
            listing.madeMeanwhile.push_back(name);
            if (same(listing.changedMeanwhile, *before)) {
                listing.changedMeanwhile = *after;
            }
        } else if (listing.known && same(listing.changed, *before)) {
            listing.names.try_emplace(unicode::lowercased(name), name);
            listing.changed = *after;
        }
    }
    return made;
}

std::optional<std::string> LogFolders::find(const fs::path& parent, const std::string& name) {
    struct stat info {};
    if (::lstat((parent / name).c_str(), &info) == 0) {
        return name;
    }
    const std::string key = keyOf(parent);
    const std::string wanted = unicode::lowercased(name);
    bool owner = true;
    {
        std::lock_guard lock(mutex_);
        const auto now = changedAt(parent);
        if (!now) {
            return std::nullopt;
        }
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
            listing.changedMeanwhile = *now;
        }
    }
    // Listed without the lock: the writer makes folders meanwhile, and they are added below.
    std::map<std::string, std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
        std::string found = entry->path().filename().string();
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
    listing.known = !error;
    listing.listing = false;
    listing.madeMeanwhile.clear();
    const auto found = listing.names.find(wanted);
    return found != listing.names.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace velmorin
