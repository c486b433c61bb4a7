#pragma once
// "owners.json" in the vault's folder: each store's account name ("<number>@<host>") → the keyring
// accounts ("<name>@<host>") of the names typed at the sign-ons that opened it. A welcome can give the
// typed name any number, another account's of this computer too; which names a store was opened under
// is this computer's own record, so a store opens only for a name it shows (or the keyring backs). A
// file of its own beside "accounts.json", which keeps its form for the readers that know only it. Read,
// changed and replaced under "owners.json.lock".
#include "clientkit/e2e/store/e2e_claim.hpp"
#include "clientkit/e2e/store/e2e_vault.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::E2EOwners {

// Nothing when the store is the claim's, the name typed then recorded as one of its own; otherwise the
// sentence of why not, and nothing is written. The store is the claim's when:
// - the name typed is one it was opened under, or is the member number itself;
// - it was opened under other names only, and the keyring's saved password of one of them is the one
//   typed now (a rename made on another device);
// - it isn't recorded and holds no files (a new store);
// - it isn't recorded, as a store an earlier build made, and the name typed isn't another store's here.
// Throws std::system_error when the folder fails, KeychainUnavailable when the keyring does.
std::optional<std::string> claim(const E2EVault& vault, int64_t number, std::string_view host,
                                 const E2EClaim& claim);

// A rename the session followed: the store is known under `to` as well, unless `to` is another store's
// name here (then false, and the file stays as it was). Throws as `claim` does.
bool addName(const E2EVault& vault, int64_t number, std::string_view host, const std::string& to);

} // namespace velmorin::E2EOwners
