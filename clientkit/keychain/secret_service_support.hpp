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
    static const SecretSchema value = {"org.velmorin.Secret",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

// A failure of the connection rather than of the keyring: the daemon went away or was replaced, and the
// connection libsecret keeps for the process still names the old one and its session.
class ServiceLost : public KeychainUnavailable {
public:
    using KeychainUnavailable::KeychainUnavailable;
};

// One call to the keyring on this thread, with the cancellable its deadline or the program's end
// cancels (secret_service_waits.cpp). Throws KeychainUnavailable once the program is ending.
class Waiting {
public:
    Waiting();
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    GCancellable* cancellable_;
    GCancellable* outer_;
};

// What every libsecret call on this thread passes as its cancellable.
GCancellable* cancellable();

// Runs an asynchronous libsecret call, started with (cancellable, callback, data), to its end on a main
// context of this thread's own, as the library's blocking calls do; but once the cancellable is
// cancelled the call has a moment to end and is then left behind, since a cancelled prompt can leave
// the library's call unfinished for ever. The call's result, for its finish function, or null when
// given up (then failGivenUp).
class Awaited {
public:
    using Start = void (*)(void* call, GCancellable* cancellable, GAsyncReadyCallback done, gpointer data);
    template <typename Call>
    explicit Awaited(Call& call)
        : Awaited(&call, [](void* c, GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
              (*static_cast<Call*>(c))(cancellable, done, data);
          }) {}
    ~Awaited();
    Awaited(const Awaited&) = delete;
    Awaited& operator=(const Awaited&) = delete;
    GAsyncResult* result() const { return result_; }

private:
    Awaited(void* call, Start start);
    GAsyncResult* result_ = nullptr;
};

// The attributes items are filed by; the strings must outlive the table.
struct Attributes {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    Attributes(const std::string& service, const std::string& account) {
        g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// Whether the error is the call's own cancellable given up.
bool givenUp(const GError* error);

// The call on this thread was given up: its deadline passed, or the program is ending.
[[noreturn]] void failGivenUp(const char* action);

// Takes ownership of the error, if any.
[[noreturn]] inline void fail(GError* error, const char* action) {
    std::string message = std::string("The keyring could not ") + action;
    bool lost = false;
    if (givenUp(error)) {
        // Not a lost connection: asking again would wait once more.
        g_error_free(error);
        failGivenUp(action);
    }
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
template <typename Call> auto reconnectingOnce(Call&& call) {
    try {
        const Waiting waiting;
        return call();
    } catch (const ServiceLost&) {
        secret_service_disconnect();
        const Waiting waiting;
        return call();
    }
}

} // namespace velmorin::secret_service
