#pragma once
// Saved passwords and remembered-device tokens, kept in the desktop's secret store (Secret Service) and
// nowhere else. Items are filed by service and account; the account is "name@host", both lower-cased.
// A secret store that is missing or locked, or an item that holds no text, is an error
// (KeychainUnavailable), never "no item": callers must not mistake it for a password that was never
// saved, nor a delete that could not happen for one that did.
//
// Each call below waits for its turn on the keyring's worker (keychain_queue.hpp), after the calls
// asked before it from any thread; the main thread hands its calls to KeychainQueue::run instead.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class KeychainUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the items live; the real one talks to the Secret Service, tests may use an in-memory one.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    virtual void store(std::string_view service, std::string_view account, std::string_view secret) = 0;
    virtual std::optional<std::string> find(std::string_view service, std::string_view account) = 0;
    virtual void erase(std::string_view service, std::string_view account) = 0;
    virtual std::vector<std::string> accounts(std::string_view service) = 0;

    // Raw key bytes, kept as a binary value rather than text. "No item" is nullopt; a locked or missing
    // store throws KeychainUnavailable. The default speaks to the Secret Service.
    virtual void storeBinary(std::string_view service, std::string_view account,
                             const std::vector<uint8_t>& value);
    virtual std::optional<std::vector<uint8_t>> findBinary(std::string_view service,
                                                           std::string_view account);
};

std::unique_ptr<KeychainBackend> makeSecretServiceKeychain();
std::unique_ptr<KeychainBackend> makeMemoryKeychain();

class Keychain {
public:
    static constexpr std::string_view passwordService = "Blimmet";
    static constexpr std::string_view deviceTokenService = "Velmorin remembered device";

    static std::string account(std::string_view name, std::string_view host);

    static void save(std::string_view password, std::string_view account);
    static std::optional<std::string> password(std::string_view account);
    static void remove(std::string_view account);

    static void saveDeviceToken(std::string_view token, std::string_view account);
    static std::optional<std::string> deviceToken(std::string_view account);
    static void deleteDeviceToken(std::string_view account);

    // Binary values (encryption keys) under a service of the caller's; same rules as passwords.
    static void saveBinary(std::string_view service, std::string_view account,
                           const std::vector<uint8_t>& value);
    static std::optional<std::vector<uint8_t>> findBinary(std::string_view service, std::string_view account);
    static void erase(std::string_view service, std::string_view account);

    // Accounts with a saved password; remembered-device tokens never appear here.
    static std::vector<std::string> accounts();

    // Runs keychain steps that follow something already done: a locked or missing keychain must not
    // undo it, so the failure is logged on the session channel and false returned.
    static bool attempt(const std::function<void()>& steps);

    // While the program ends nothing waits on the Secret Service: calls in flight are given up, and
    // later ones fail at once, each with KeychainUnavailable. What was already stored stays.
    static void setEnding(bool ending);
    // A descriptor that turns readable when a quit signal arrives (-1: none). A call waiting on the main
    // thread runs a loop of its own, not the application's, so it watches this too and on it ends as
    // setEnding(true) would; it reads nothing, so the application still sees the signal afterwards.
    static void watchQuitSignal(int fd);
    // Any one call to the Secret Service that waits longer (on an unanswered prompt, a daemon that
    // hangs) is given up with KeychainUnavailable; a minute unless set. Returns the previous limit.
    static std::chrono::milliseconds setWaitLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds waitLimit();

    // Replaces the store (the Secret Service by default), in its turn after the calls asked before;
    // returns the previous one.
    static std::unique_ptr<KeychainBackend> setBackend(std::unique_ptr<KeychainBackend> backend);

    // Makes the store and its waits now, so that what is made after them and uses them (the keyring's
    // queue) is destroyed before them.
    static void prepare();
};

} // namespace velmorin
