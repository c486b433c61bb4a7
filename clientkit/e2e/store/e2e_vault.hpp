#pragma once
// Each account's encryption state on disk, sealed with AES-256-GCM under a 32-byte key the keyring keeps
// (one per account), so a copy of the folder alone reveals nothing. The vault knows nothing of what it
// stores; the store loads and saves through it, always inside `locked` for the same account.
//
// "No file" and "no key" are absent; a locked keyring or a read failure is an error. Treating a hiccup as
// absent would let a save replace the key, or a load start a new device over the real one.
#include "clientkit/e2e/store/file_lock.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class KeychainBackend;

class E2EVault {
public:
    static constexpr std::string_view serviceName = "Velmorin E2E";

    // `keychain` must outlive the vault.
    E2EVault(std::filesystem::path folder, std::string service, KeychainBackend& keychain);

    // The desktop's vault: the application's data folder, then "E2E", under the service "Velmorin E2E".
    static E2EVault standard(KeychainBackend& keychain);

    // The member number in decimal, "@", the host in lower case.
    static std::string name(int64_t number, std::string_view host);

    // Throws std::runtime_error when the folder is not a full path (a standard location that came back
    // empty, a temporary folder that could not be made): the keys are never written in the current folder.
    const std::filesystem::path& folder() const;
    const std::string& service() const { return service_; }

    // The opened file of the kind; nullopt when there is no file, no key, or the file does not open under
    // the key (damaged, sealed under another key, or moved from another account's or kind's name). Throws
    // KeychainUnavailable or std::system_error when the keyring or the disk fails.
    std::optional<std::vector<uint8_t>> load(std::string_view account, std::string_view kind) const;
    // Whether the kind's file is there, whether or not it opens.
    bool holds(std::string_view account, std::string_view kind) const;
    // Moves the kind's file aside under a name of its own ("<file>.damaged-<UTC time>"), so that no save
    // writes over what may still be opened once its key is back; the name it now has. Throws
    // std::system_error when it cannot be moved.
    std::filesystem::path setAside(std::string_view account, std::string_view kind) const;
    // Seals and writes the kind's file, creating the account's key and the folder when needed.
    void save(const std::vector<uint8_t>& bytes, std::string_view account, std::string_view kind) const;
    // Removes the account's files and key; the lock file stays. Reports nothing.
    void erase(std::string_view account) const;

    // Runs the body under the account's exclusive lock, which also excludes other processes using this
    // folder. Not re-entrant: the body must not lock the same account again.
    template <typename Body> auto locked(std::string_view account, Body&& body) const {
        return FileLock::holding(preparedLockFile(account), std::forward<Body>(body));
    }

    std::filesystem::path file(std::string_view account, std::string_view kind) const;
    std::filesystem::path lockFile(std::string_view account) const;

private:
    // The lock file's path, with the folder made first.
    std::filesystem::path preparedLockFile(std::string_view account) const;
    std::optional<std::vector<uint8_t>> key(std::string_view account) const;
    std::vector<uint8_t> keyCreatingIfAbsent(std::string_view account) const;

    std::filesystem::path folder_;
    std::string service_;
    KeychainBackend* keychain_;
};

} // namespace velmorin
