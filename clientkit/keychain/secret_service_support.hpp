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

// Takes ownership of the error, if any.
[[noreturn]] inline void fail(GError* error, const char* action) {
    std::string message = std::string("The keychain could not ") + action;
    if (error != nullptr) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    throw KeychainUnavailable(message);
}

} // namespace velmorin::secret_service
