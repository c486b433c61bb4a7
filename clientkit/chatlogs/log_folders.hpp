#pragma once
// The folders of the chat logs, made by the writer and found by name in any letter case by the writer
// and the reader, without listing a folder for each conversation: a folder is listed once, and then kept
// current by the folders the writer makes in it; only a change made by another program (seen by the
// folder's time of change) lists it again. Shared by the writer's queue and the reader's; a listing never
// holds up a write.
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class LogFolders {
public:
    // Makes the folder and whichever of the folders above it are missing, each readable by the member
    // alone; whether it made any.
    bool make(const std::filesystem::path& folder);
    // Makes the folder `name` in `parent`, which is open as `at`, readable by the member alone; whether
    // it is there now, made or found. `name` itself is never followed when it is a link.
    bool makeIn(const std::filesystem::path& parent, int at, const std::string& name);
    // The name the writer found or made the folder under before (the latest few thousand are kept), and
    // to say so: a conversation first logged in another letter case goes on in the folder it has.
    std::optional<std::string> known(const std::string& folder);
    void know(const std::string& folder, const std::string& entry);
    static constexpr std::size_t mostKnown = 4096;

    // The name of the entry of `parent` that equals `name` ignoring letter case: `name` itself when there
    // is one of that very name, otherwise the first such entry in the listing's order.
    std::optional<std::string> find(const std::filesystem::path& parent, const std::string& name);
    // The same from the kept listing of `parent` alone, the first listed when several differ in case:
    // what the writer asks before it makes a folder, so that no two differ only in letter case, at the
    // cost of a look at the parent's time of change.
    std::optional<std::string> listedAs(const std::filesystem::path& parent, const std::string& name);

private:
    struct Listing {
        // By the lower-cased name, the first listed of each.
        std::map<std::string, std::string> names;
        // The parent's time of change that the names reflect.
        timespec changed{};
        bool known = false;
        bool listing = false;
        // Made by the writer while the parent was being listed.
        std::vector<std::string> madeMeanwhile;
        timespec changedMeanwhile{};
    };

    // With the lock held, after `name` was made in `parent`: the listing of `parent`, if any, learns of it
    // together with the parent's time of change before and after, so that a reader neither misses it
    // nor lists the parent again for it.
    void made(const std::filesystem::path& parent, const std::string& name,
              const std::optional<timespec>& before, const std::optional<timespec>& after);
    bool listed(const std::filesystem::path& parent) const;

    std::mutex mutex_;
    std::map<std::string, Listing> listings_;
    std::map<std::string, std::string> known_;
};

} // namespace velmorin
