/*
 * Works out from the stored items which keyring accounts belong to a sign-on, and moves items from
 * one name to another. The list starts with the typed account and takes in other names that pass
 * the copy check; a move consults that list first. Both read the keyring afresh on each call, so
 * earlier saves and moves change the answer.
 */
#include "clientkit/session/own_keyring.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace velmorin {
namespace {

using Read = std::optional<std::string> (*)(std::string_view);
// Both checks below walk this table, so a kind missing here would not count when ownership is
// decided.
constexpr Read kinds[] = {&Keychain::password, &Keychain::deviceToken};

bool holdsNothing(const std::string& account) {
    return std::none_of(std::begin(kinds), std::end(kinds),
                        [&](Read read) { return read(account).has_value(); });
}

// Each item `account` holds is the same as the typed account's of that kind.
bool holdsOnlyCopies(const std::string& account, const std::string& typed) {
    return std::all_of(std::begin(kinds), std::end(kinds), [&](Read read) {
        const std::optional<std::string> held = read(account);
        // A kind not held passes. A device token held here while the typed account has none
        // compares unequal, so the account is refused even if the passwords match.
        return !held || held == read(typed);
    });
}

} // namespace

OwnKeyring::OwnKeyring(std::shared_ptr<std::string> typed, std::vector<std::string> others)
    : typed_(std::move(typed)), others_(std::move(others)) {}

std::vector<std::string> OwnKeyring::mine() const {
    std::vector<std::string> accounts{typed()};
    for (const std::string& other : others_) {
        if (std::find(accounts.begin(), accounts.end(), other) != accounts.end()) {
            continue;
        }
        if (holdsOnlyCopies(other, typed())) {
            accounts.push_back(other);
        } else {
            Log::session().info("the keyring's items under " + other +
                                " are another account's: left as they are");
        }
    }
    return accounts;
}

bool OwnKeyring::move(const std::string& from, const std::string& to) const {
    const std::vector<std::string> accounts = mine();
    // An account that isn't this sign-on's is left alone, and that counts as success.
    if (from == to || std::find(accounts.begin(), accounts.end(), from) == accounts.end()) {
        return true;
    }
    if (!holdsNothing(to)) {
        // The new name's items may be another account's that had the name before; this one's stay
        // under the old name, where nothing else is filed.
        Log::session().info("the keyring already holds items under " + to + ": those under " + from +
                            " stay where they are");
        return false;
    }
    // Saved before removed, so an interruption between the two leaves a copy under each name.
    if (const auto password = Keychain::password(from)) {
        Keychain::save(*password, to);
        Keychain::remove(from);
    }
    if (const auto token = Keychain::deviceToken(from)) {
        Keychain::saveDeviceToken(*token, to);
        Keychain::deleteDeviceToken(from);
    }
    // The string is shared, so copies of this object see the new name too.
    if (from == typed()) {
        *typed_ = to;
    }
    return true;
}

} // namespace velmorin
