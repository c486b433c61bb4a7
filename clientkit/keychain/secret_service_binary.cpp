// Binary values in the Secret Service. The password calls of libsecret treat every value as text and
// answer a locked collection with "no item", so these go through the service object directly: search
// without unlocking, and a locked item is an error, never an absent one.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/secret_service_support.hpp"

#include <libsecret/secret.h>

namespace velmorin {
namespace {

// Stored along with the value as its content type; reading does not check it.
constexpr const char* binaryType = "application/octet-stream";

using secret_service::Attributes;

// Holds one reference to the service object for the length of a call. When the constructor throws,
// the destructor does not run, so it never unrefs a null pointer.
struct Service {
    SecretService* service = nullptr;
    Service() {
        GError* error = nullptr;
        service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, secret_service::cancellable(), &error);
        if (service == nullptr || error != nullptr) {
            secret_service::fail(error, "be reached");
        }
    }
    ~Service() { g_object_unref(service); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
};

void storeBinaryOnce(std::string_view service, std::string_view account, const std::vector<uint8_t>& value) {
    // The attribute table keeps pointers into these strings, so they are declared before it and
    // destroyed after it.
    const std::string s(service), a(account);
    const std::string label = s + " (" + a + ")";
    Service connection;
    Attributes attributes(s, a);
    SecretValue* secret = secret_value_new(reinterpret_cast<const gchar*>(value.data()),
                                           static_cast<gssize>(value.size()), binaryType);
    // Storing into a locked keyring prompts the member to unlock it, for as long as the wait allows.
    auto store = [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        secret_service_store(connection.service, secret_service::schema(), attributes.table,
                             SECRET_COLLECTION_DEFAULT, label.c_str(), secret, cancellable, done, data);
    };
    const secret_service::Awaited call(store);
    GError* error = nullptr;
    // A null result means the wait was given up, and the finish function must not be called on it;
    // the `&&` stops before that.
    const gboolean stored =
        call.result() != nullptr && secret_service_store_finish(connection.service, call.result(), &error);
    // Released before the checks below, since both failure calls throw and would skip it.
    secret_value_unref(secret);
    if (call.result() == nullptr) {
        secret_service::failGivenUp("save the item");
    }
    if (!stored || error != nullptr) {
        secret_service::fail(error, "save the item");
    }
}

// Tells three outcomes apart: nullopt when the search finds nothing, an exception when the item is
// locked or unreadable, and otherwise the bytes, where a zero-length value is an empty vector
// rather than nullopt.
std::optional<std::vector<uint8_t>> findBinaryOnce(std::string_view service, std::string_view account) {
    const std::string s(service), a(account);
    Service connection;
    Attributes attributes(s, a);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(connection.service, secret_service::schema(), attributes.table,
                                              SECRET_SEARCH_NONE, secret_service::cancellable(), &error);
    if (error != nullptr) {
        g_list_free_full(items, g_object_unref);
        secret_service::fail(error, "search its items");
    }
    if (items == nullptr) {
        return std::nullopt;
    }
    auto* item = SECRET_ITEM(items->data);
    std::optional<std::vector<uint8_t>> found;
    // Filled instead of throwing on the spot, so that the item list is freed once below before the
    // exception leaves. A locked item ends as "The keyring could not read the item: the keyring is
    // locked".
    std::string failure;
    if (secret_item_get_locked(item)) {
        failure = "read the item: the keyring is locked";
    } else if (!secret_item_load_secret_sync(item, secret_service::cancellable(), &error) ||
               error != nullptr) {
        // `fail` does not return, so this branch frees the list itself.
        g_list_free_full(items, g_object_unref);
        secret_service::fail(error, "read the item");
    } else if (SecretValue* secret = secret_item_get_secret(item)) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(secret, &length);
        const auto* begin = reinterpret_cast<const uint8_t*>(bytes);
        // Copied by length, so zero bytes inside a key are kept, and copied before the unref that
        // may free the buffer.
        found = std::vector<uint8_t>(begin, begin + length);
        secret_value_unref(secret);
    } else {
        failure = "read the item: no value came back";
    }
    g_list_free_full(items, g_object_unref);
    if (!failure.empty()) {
        throw KeychainUnavailable("The keyring could not " + failure);
    }
    return found;
}

} // namespace

void KeychainBackend::storeBinary(std::string_view service, std::string_view account,
                                  const std::vector<uint8_t>& value) {
    // Only a lost connection leads to a second run, which repeats the whole function and so
    // fetches a new service object; a locked keyring or a wait given up is passed on at once.
    secret_service::reconnectingOnce([&] { storeBinaryOnce(service, account, value); });
}

std::optional<std::vector<uint8_t>> KeychainBackend::findBinary(std::string_view service,
                                                                std::string_view account) {
    return secret_service::reconnectingOnce([&] { return findBinaryOnce(service, account); });
}

} // namespace velmorin
