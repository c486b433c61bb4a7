#pragma once
// What the Secret Service keychain's text and binary items share: their schema and how a failure of
// libsecret becomes KeychainUnavailable. Only the keychain's own files include this.
#include "clientkit/keychain/keychain.hpp"

#include <libsecret/secret.h>

#include <string>

namespace velmorin::secret_service {

// Items are matched by their attributes alone, so other tools can find them by service and account, and
// one erase clears a text or a binary item alike.
inline const SecretSchema* schema() {
    static const SecretSchema value = {
        "org.velmorin.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

// A failure of the connection rather than of the keyring: the daemon went away or was replaced, and the
// connection libsecret keeps for the process still names the old one and its session.
class ServiceLost : public KeychainUnavailable {
public:
    using KeychainUnavailable::KeychainUnavailable;
};

// Takes ownership of the error, if any.
[[noreturn]] inline void fail(GError* error, const char* action) {
    std::string message = std::string("The keychain could not ") + action;
    bool lost = false;
    if (error != nullptr) {
        message += ": ";
        message += error->message;
        lost = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
        g_error_free(error);
    }
    if (lost) {
        throw ServiceLost(message);
    }
    throw KeychainUnavailable(message);
}

// Runs one call; when the connection proved stale, drops it and runs the call once more on a new one. A
// locked keyring is no connection failure, so it is never retried into anything new.
template <typename Call>
auto reconnectingOnce(Call&& call) {
    try {
        return call();
    } catch (const ServiceLost&) {
        secret_service_disconnect();
        return call();
    }
}

} // namespace velmorin::secret_service
