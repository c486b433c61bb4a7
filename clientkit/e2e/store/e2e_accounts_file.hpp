#pragma once
// "accounts.json" in the vault's folder: account number (decimal) → server host (lower case), so code that
// learns only a number (a notification) can find that account's store. The file is read, changed and
// replaced under "accounts.json.lock", so two processes recording accounts at once lose neither entry.
#include "clientkit/e2e/store/e2e_vault.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::E2ENotification {

// Records the pairing; rewrites the file only when it changes. Never fails: any error is swallowed, and the
// notification path then simply finds no host for that account.
void remember(int64_t number, std::string_view host, const E2EVault& vault);
// The host recorded for the account, read under the same lock; nothing when none is or the file fails.
std::optional<std::string> recordedHost(int64_t number, const E2EVault& vault);

} // namespace velmorin::E2ENotification
