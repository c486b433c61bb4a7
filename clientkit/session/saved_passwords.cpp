/*
 * Keeps a list of account names under one settings key, read afresh on each call and written back
 * whole when it changes; a missing list counts as empty.
 */
#include "clientkit/session/saved_passwords.hpp"

#include "clientkit/platform/user_defaults.hpp"

#include <algorithm>
#include <vector>

namespace velmorin::SavedPasswords {

bool recorded(const UserDefaults& defaults, std::string_view account) {
    const std::vector<std::string> accounts = defaults.strings(key).value_or(std::vector<std::string>{});
    return std::find(accounts.begin(), accounts.end(), account) != accounts.end();
}

void record(UserDefaults& defaults, const std::string& account) {
    // Keeps a name from being listed twice, and avoids a needless write.
    if (recorded(defaults, account)) {
        return;
    }
    std::vector<std::string> accounts = defaults.strings(key).value_or(std::vector<std::string>{});
    accounts.push_back(account);
    defaults.set(key, accounts);
}

void forget(UserDefaults& defaults, std::string_view account) {
    std::vector<std::string> accounts = defaults.strings(key).value_or(std::vector<std::string>{});
    // An account that is not listed leaves the settings untouched.
    if (std::erase(accounts, account) > 0) {
        defaults.set(key, accounts);
    }
}

} // namespace velmorin::SavedPasswords
