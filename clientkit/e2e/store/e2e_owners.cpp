#include "clientkit/e2e/store/e2e_owners.hpp"

#include "clientkit/e2e/store/private_files.hpp"

#include <algorithm>
#include <map>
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

std::filesystem::path fileOf(const E2EVault& vault) {
    return vault.folder() / "owners.json";
}

Owners read(const E2EVault& vault) {
    const auto bytes = PrivateFiles::read(fileOf(vault));
    if (!bytes) {
        return {};
    }
    try {
        return nlohmann::json::parse(bytes->begin(), bytes->end()).get<Owners>();
    } catch (const nlohmann::json::exception&) {
        throw Unreadable();
    }
}

void write(const E2EVault& vault, const Owners& owners) {
    const std::string text = nlohmann::json(owners).dump();
    PrivateFiles::write(fileOf(vault), std::vector<uint8_t>(text.begin(), text.end()));
}

template <typename Body> auto changing(const E2EVault& vault, Body&& body) {
    PrivateFiles::makeFolder(vault.folder());
    return FileLock::holding(vault.folder() / "owners.json.lock", std::forward<Body>(body));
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

} // namespace

std::optional<std::string> claim(const E2EVault& vault, int64_t number, std::string_view host,
                                 const E2EClaim& claim) {
    try {
        return changing(vault, [&]() -> std::optional<std::string> {
            Owners owners = read(vault);
            const std::string store = E2EVault::name(number, host);
            if (const auto refused = refusal(vault, owners, store, claim)) {
                return std::string(*refused);
            }
            std::vector<std::string>& names = owners[store];
            if (!holdsName(names, claim.typed)) {
                names.push_back(claim.typed);
                write(vault, owners);
            }
            return std::nullopt;
        });
    } catch (const Unreadable& unreadable) {
        return std::string(unreadable.what());
    }
}

bool addName(const E2EVault& vault, int64_t number, std::string_view host, const std::string& to) {
    return changing(vault, [&] {
        Owners owners = read(vault);
        const std::string store = E2EVault::name(number, host);
        std::vector<std::string>& names = owners[store];
        if (holdsName(names, to)) {
            return true;
        }
        if (anotherHolds(owners, store, to)) {
            return false;
        }
        names.push_back(to);
        write(vault, owners);
        return true;
    });
}

} // namespace velmorin::E2EOwners
