#pragma once
// Which keyring accounts hold a password this client saved, as the settings record it. A sign-on with
// "Save password" off removes the saved one; but with no keyring to ask, a removal can only fail, and
// it used to say "couldn't be removed" of a password that was never saved. With this record, a
// removal that can't reach the keyring says so only for an account the settings say holds one; for
// any other (an installation from before the record was kept among them) a keyring that answers is
// still asked to remove what it holds, and one that can't be reached has nothing known to remove.
#include <string>
#include <string_view>

namespace velmorin {

class UserDefaults;

namespace SavedPasswords {

inline constexpr std::string_view key = "keyring.savedPasswords";

bool recorded(const UserDefaults& defaults, std::string_view account);
void record(UserDefaults& defaults, const std::string& account);
void forget(UserDefaults& defaults, std::string_view account);

} // namespace SavedPasswords
} // namespace velmorin
