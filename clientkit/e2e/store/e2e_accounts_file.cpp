/*
 * Stores the account map as one JSON object that is read and replaced as a whole. remember loads
 * it, sets one entry and writes every entry back; recordedHost loads it the same way and picks
 * one. Both call readAccounts while holding the same lock file, so a lookup does not fall between
 * another caller's read and write.
 */
#include "clientkit/e2e/store/e2e_accounts_file.hpp"

#include "clientkit/e2e/store/private_files.hpp"
#include "protocol/unicode/unicode.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace velmorin::E2ENotification {
namespace {

// An absent, unreadable or malformed file, or one whose values are not all texts, counts as empty.
std::map<std::string, std::string> readAccounts(const std::filesystem::path& file) {
    try {
        const auto bytes = PrivateFiles::read(file);
        if (!bytes) {
            return {};
        }
        const auto json = nlohmann::json::parse(bytes->begin(), bytes->end());
        return json.get<std::map<std::string, std::string>>();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void remember(int64_t number, std::string_view host, const E2EVault& vault) {
    try {
        // The lock file lies in this folder, so the folder has to exist before the lock is taken.
        PrivateFiles::makeFolder(vault.folder());
        const auto file = vault.folder() / "accounts.json";
        FileLock::holding(vault.folder() / "accounts.json.lock", [&] {
            // A file that counts as empty is replaced by one holding just the new entry.
            auto accounts = readAccounts(file);
            const std::string key = std::to_string(number);
            // Lowered before the comparison, so a host that differs only in case causes no
            // rewrite: 42 with "HOST" is stored as {"42":"host"}.
            const std::string value = unicode::lowercased(host);
            const auto found = accounts.find(key);
            if (found != accounts.end() && found->second == value) {
                return;
            }
            accounts[key] = value;
            const std::string text = nlohmann::json(accounts).dump();
            PrivateFiles::write(file, std::vector<uint8_t>(text.begin(), text.end()));
        });
    } catch (const std::exception&) {
        // Recording is a convenience for notifications; the session goes on without it.
    }
}

std::optional<std::string> recordedHost(int64_t number, const E2EVault& vault) {
    try {
        // A lookup does not create the folder: without one nothing can be recorded, and there is
        // no place for the lock file.
        if (!std::filesystem::exists(vault.folder())) {
            return std::nullopt;
        }
        return FileLock::holding(vault.folder() / "accounts.json.lock", [&]() -> std::optional<std::string> {
            const auto accounts = readAccounts(vault.folder() / "accounts.json");
            const auto found = accounts.find(std::to_string(number));
            if (found == accounts.end()) {
                return std::nullopt;
            }
            return found->second;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace velmorin::E2ENotification
