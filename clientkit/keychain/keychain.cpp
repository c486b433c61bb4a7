#include "clientkit/keychain/keychain.hpp"

#include "clientkit/logging/log.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {
namespace {

std::unique_ptr<KeychainBackend>& backend() {
    static std::unique_ptr<KeychainBackend> current = makeSecretServiceKeychain();
    return current;
}

} // namespace

std::string Keychain::account(std::string_view name, std::string_view host) {
    return unicode::lowercased(name) + "@" + unicode::lowercased(host);
}

void Keychain::save(std::string_view password, std::string_view account) {
    // Deleting first means an older item never survives a save that fails.
    backend()->erase(passwordService, account);
    backend()->store(passwordService, account, password);
}

std::optional<std::string> Keychain::password(std::string_view account) {
    return backend()->find(passwordService, account);
}

void Keychain::remove(std::string_view account) { backend()->erase(passwordService, account); }

void Keychain::saveDeviceToken(std::string_view token, std::string_view account) {
    backend()->erase(deviceTokenService, account);
    backend()->store(deviceTokenService, account, token);
}

std::optional<std::string> Keychain::deviceToken(std::string_view account) {
    return backend()->find(deviceTokenService, account);
}

void Keychain::deleteDeviceToken(std::string_view account) { backend()->erase(deviceTokenService, account); }

void Keychain::saveBinary(std::string_view service, std::string_view account, const std::vector<uint8_t>& value) {
    backend()->erase(service, account);
    backend()->storeBinary(service, account, value);
}

std::optional<std::vector<uint8_t>> Keychain::findBinary(std::string_view service, std::string_view account) {
    return backend()->findBinary(service, account);
}

void Keychain::erase(std::string_view service, std::string_view account) { backend()->erase(service, account); }

std::vector<std::string> Keychain::accounts() { return backend()->accounts(passwordService); }

std::unique_ptr<KeychainBackend> Keychain::setBackend(std::unique_ptr<KeychainBackend> replacement) {
    std::swap(backend(), replacement);
    return replacement;
}

bool Keychain::attempt(const std::function<void()>& steps) {
    try {
        steps();
        return true;
    } catch (const KeychainUnavailable& error) {
        Log::session().error(std::string("keychain unavailable: ") + error.what());
        return false;
    }
}

} // namespace velmorin
