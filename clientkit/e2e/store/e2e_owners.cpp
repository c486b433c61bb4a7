#include "clientkit/e2e/store/e2e_owners.hpp"

#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/platform/write_retry.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace velmorin::E2EOwners {
namespace {

using Owners = std::map<std::string, std::vector<std::string>>;

constexpr std::string_view otherNamesText = "the encryption keys this computer keeps for this account were "
                                            "made under another screen name, and nothing "
                                            "here shows that name is yours. They stay as they are, unused.";
constexpr std::string_view otherAccountText =
    "the server gave your screen name another account than the one whose encryption keys this computer keeps "
    "for it. The keys kept here stay as they are, unused.";
constexpr std::string_view unreadableText =
    "the record of which screen names this computer's encryption keys belong to couldn't be read, so none of "
    "them are used.";

// Unreadable is not empty: read as empty, it would make every store look as if an earlier build had
// made it, free for the first name that comes.
struct Unreadable : std::runtime_error {
    Unreadable() : std::runtime_error(std::string(unreadableText)) {}
};

std::filesystem::path fileOf(const std::filesystem::path& folder) {
    return folder / "owners.json";
}

Owners read(const std::filesystem::path& folder) {
    const auto bytes = PrivateFiles::read(fileOf(folder));
    if (!bytes) {
        return {};
    }
    try {
        return nlohmann::json::parse(bytes->begin(), bytes->end()).get<Owners>();
    } catch (const nlohmann::json::exception&) {
        throw Unreadable();
    }
}

void write(const std::filesystem::path& folder, const Owners& owners) {
    const std::string text = nlohmann::json(owners).dump();
    PrivateFiles::write(fileOf(folder), std::vector<uint8_t>(text.begin(), text.end()));
}

template <typename Body> auto changing(const std::filesystem::path& folder, Body&& body) {
    PrivateFiles::makeFolder(folder);
    return FileLock::holding(folder / "owners.json.lock", std::forward<Body>(body));
}

bool holdsName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Another store opened under the name.
bool anotherHolds(const Owners& owners, const std::string& store, const std::string& name) {
    return std::any_of(owners.begin(), owners.end(), [&](const auto& entry) {
        return entry.first != store && holdsName(entry.second, name);
    });
}

// The number typed as the name is the keyring account "<number>@<host>": the store's own name.
std::optional<std::string_view> refusal(const E2EVault& vault, const Owners& owners, const std::string& store,
                                        const E2EClaim& claim) {
    if (claim.typed.empty()) {
        return otherNamesText;
    }
    const auto recorded = owners.find(store);
    if (recorded != owners.end() && !recorded->second.empty()) {
        if (holdsName(recorded->second, claim.typed) || claim.typed == store) {
            return std::nullopt;
        }
        const bool backed =
            claim.savedPasswordIsTyped &&
            std::any_of(recorded->second.begin(), recorded->second.end(),
                        [&](const std::string& name) { return claim.savedPasswordIsTyped(name); });
        return backed ? std::nullopt : std::optional(otherNamesText);
    }
    const bool made = vault.holds(store, "device") || vault.holds(store, "history");
    if (made && claim.typed != store && anotherHolds(owners, store, claim.typed)) {
        return otherAccountText;
    }
    return std::nullopt;
}

// A name recorded for a store while its file couldn't be written (a full disk): written, with the
// failure's notice ended, once the file can be, by the retry every file the app keeps has.
struct Unwritten {
    std::filesystem::path folder;
    std::string store;
    std::string name;
    bool operator==(const Unwritten&) const = default;
};

std::mutex unwrittenMutex;
std::vector<Unwritten> unwritten;

void writeUnwritten();

// Made on the application's thread, whose event loop runs its timer.
WriteRetry& retry() {
    static WriteRetry* made = new WriteRetry(writeUnwritten);
    return *made;
}

void retryLater() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { retry().failed(); }, Qt::QueuedConnection);
    }
}

// On the application's thread: each folder's names added as claim and addName add them, the file
// written whether or not they were there already, so that a write that succeeds ends the notice.
void writeUnwritten() {
    std::vector<Unwritten> waiting;
    {
        std::lock_guard lock(unwrittenMutex);
        waiting = unwritten;
    }
    std::vector<Unwritten> done;
    for (const Unwritten& first : waiting) {
        if (std::find(done.begin(), done.end(), first) != done.end()) {
            continue;
        }
        std::vector<Unwritten> ofFolder;
        std::copy_if(waiting.begin(), waiting.end(), std::back_inserter(ofFolder),
                     [&](const Unwritten& entry) { return entry.folder == first.folder; });
        try {
            changing(first.folder, [&] {
                Owners owners = read(first.folder);
                for (const Unwritten& entry : ofFolder) {
                    std::vector<std::string>& names = owners[entry.store];
                    if (!holdsName(names, entry.name) && !anotherHolds(owners, entry.store, entry.name)) {
                        names.push_back(entry.name);
                    }
                }
                write(first.folder, owners);
            });
            done.insert(done.end(), ofFolder.begin(), ofFolder.end());
        } catch (const Unreadable&) {
            // Nothing can be added to a record that doesn't read: the next sign-on's claim tells the
            // member so, and uses none of the stores.
            done.insert(done.end(), ofFolder.begin(), ofFolder.end());
        } catch (const std::system_error&) {
            // Still no room: tried again later.
        }
    }
    std::lock_guard lock(unwrittenMutex);
    std::erase_if(unwritten, [&](const Unwritten& entry) {
        return std::find(done.begin(), done.end(), entry) != done.end();
    });
    if (unwritten.empty()) {
        retry().stop();
    } else {
        retry().failed();
    }
}

// The record written, or, when it can't be, the name kept to be written later; the failure goes on to
// the caller all the same, as this sign-on's claim was not recorded.
void writeOrLater(const std::filesystem::path& folder, const Owners& owners, Unwritten name) {
    try {
        write(folder, owners);
    } catch (const std::system_error&) {
        name.folder = folder;
        {
            std::lock_guard lock(unwrittenMutex);
            if (std::find(unwritten.begin(), unwritten.end(), name) == unwritten.end()) {
                unwritten.push_back(std::move(name));
            }
        }
        retryLater();
        throw;
    }
}

} // namespace

std::optional<std::string> claim(const E2EVault& vault, int64_t number, std::string_view host,
                                 const E2EClaim& claim) {
    try {
        return changing(vault.folder(), [&]() -> std::optional<std::string> {
            Owners owners = read(vault.folder());
            const std::string store = E2EVault::name(number, host);
            if (const auto refused = refusal(vault, owners, store, claim)) {
                return std::string(*refused);
            }
            std::vector<std::string>& names = owners[store];
            if (!holdsName(names, claim.typed)) {
                names.push_back(claim.typed);
                writeOrLater(vault.folder(), owners, {.store = store, .name = claim.typed});
            }
            return std::nullopt;
        });
    } catch (const Unreadable& unreadable) {
        return std::string(unreadable.what());
    }
}

bool addName(const E2EVault& vault, int64_t number, std::string_view host, const std::string& to) {
    return changing(vault.folder(), [&] {
        Owners owners = read(vault.folder());
        const std::string store = E2EVault::name(number, host);
        std::vector<std::string>& names = owners[store];
        if (holdsName(names, to)) {
            return true;
        }
        if (anotherHolds(owners, store, to)) {
            return false;
        }
        names.push_back(to);
        writeOrLater(vault.folder(), owners, {.store = store, .name = to});
        return true;
    });
}

} // namespace velmorin::E2EOwners
