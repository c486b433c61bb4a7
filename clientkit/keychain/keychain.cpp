/*
 * Turns each keyring request into a job for the keyring's worker and waits there for its outcome.
 * The public calls wrap one or two backend steps in a lambda; `inTurn` passes it to
 * `KeychainQueue::sync`, which runs it after earlier jobs and rethrows what it throws. The backend
 * is one process-wide object, used and swapped only inside such jobs once it has been made.
 */
#include "clientkit/keychain/keychain.hpp"

#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/log.hpp"
#include "protocol/unicode/unicode.hpp"

#include <optional>
#include <type_traits>

namespace velmorin {
namespace {

std::unique_ptr<KeychainBackend>& backend() {
    static std::unique_ptr<KeychainBackend> current = makeSecretServiceKeychain();
    return current;
}

// Runs the steps on the keyring's worker, in their turn, and hands back what they return.
template <typename Steps> auto inTurn(Steps steps) {
    using Result = decltype(steps());
    if constexpr (std::is_void_v<Result>) {
        KeychainQueue::sync(steps);
    } else {
        // The result is built on the worker, so an optional holds its place without needing a
        // default constructor. If the steps throw, `sync` rethrows here and the empty optional is
        // never read.
        std::optional<Result> result;
        KeychainQueue::sync([&] { result.emplace(steps()); });
        return std::move(*result);
    }
}

} // namespace

void Keychain::prepare() {
    backend();
    waitLimit();
}

std::string Keychain::account(std::string_view name, std::string_view host) {
    return unicode::lowercased(name) + "@" + unicode::lowercased(host);
}

void Keychain::save(std::string_view password, std::string_view account) {
    // Deleting first means an older item never survives a save that fails.
    inTurn([&] {
        // Both steps share one job, so no other queued call can run between the erase and the
        // store.
        backend()->erase(passwordService, account);
        backend()->store(passwordService, account, password);
    });
}

std::optional<std::string> Keychain::password(std::string_view account) {
    return inTurn([&] { return backend()->find(passwordService, account); });
}

void Keychain::remove(std::string_view account) {
    inTurn([&] { backend()->erase(passwordService, account); });
}

void Keychain::saveDeviceToken(std::string_view token, std::string_view account) {
    inTurn([&] {
        backend()->erase(deviceTokenService, account);
        backend()->store(deviceTokenService, account, token);
    });
}

std::optional<std::string> Keychain::deviceToken(std::string_view account) {
    return inTurn([&] { return backend()->find(deviceTokenService, account); });
}

void Keychain::deleteDeviceToken(std::string_view account) {
    inTurn([&] { backend()->erase(deviceTokenService, account); });
}

void Keychain::saveBinary(std::string_view service, std::string_view account,
                          const std::vector<uint8_t>& value) {
    inTurn([&] {
        backend()->erase(service, account);
        backend()->storeBinary(service, account, value);
    });
}

std::optional<std::vector<uint8_t>> Keychain::findBinary(std::string_view service, std::string_view account) {
    return inTurn([&] { return backend()->findBinary(service, account); });
}

void Keychain::erase(std::string_view service, std::string_view account) {
    inTurn([&] { backend()->erase(service, account); });
}

std::vector<std::string> Keychain::accounts() {
    return inTurn([&] { return backend()->accounts(passwordService); });
}

std::unique_ptr<KeychainBackend> Keychain::setBackend(std::unique_ptr<KeychainBackend> replacement) {
    // Swapping inside a job means no earlier call is still using the old store; afterwards
    // `replacement` holds it for the caller.
    inTurn([&] { std::swap(backend(), replacement); });
    return replacement;
}

// Any exception other than KeychainUnavailable passes through to the caller.
bool Keychain::attempt(const std::function<void()>& steps) {
    try {
        steps();
        return true;
    } catch (const KeychainUnavailable& error) {
        Log::session().error(std::string("keyring unavailable: ") + error.what());
        return false;
    }
}

} // namespace velmorin
