// The keychain over the Secret Service (libsecret), the desktop's store for passwords.
//
// libsecret's simple lookup answers "nothing" both for a missing item and for one in a locked
// collection, and its simple clear silently keeps a locked item. Reads and deletes therefore search
// the items themselves without unlocking, which lists locked items too, and read their locked flag:
// "no item" only when the keyring answered that there is none.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/secret_service_support.hpp"

#include "protocol/unicode/unicode.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace velmorin {
namespace {

using secret_service::fail;
using secret_service::reconnectingOnce;
using secret_service::schema;

[[noreturn]] void failLocked() {
    throw KeychainUnavailable("The keyring is locked.");
}

struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

// The items filed under the service and account, locked or not, without unlocking anything.
ItemList matchingItems(const std::string& service, const std::string& account) {
    const secret_service::Attributes attributes(service, account);
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, schema(), attributes.table, SECRET_SEARCH_ALL,
                                              secret_service::cancellable(), &error);
    if (error != nullptr) {
        g_list_free_full(items, g_object_unref);
        fail(error, "look for the item");
    }
    return ItemList(items);
}

SecretItem* firstUnlocked(const ItemList& items) {
    for (GList* it = items.get(); it != nullptr; it = it->next) {
        if (secret_item_get_locked(SECRET_ITEM(it->data)) == FALSE) {
            return SECRET_ITEM(it->data);
        }
    }
    return nullptr;
}

std::string secretOf(SecretItem* item) {
    GError* error = nullptr;
    if (secret_item_load_secret_sync(item, secret_service::cancellable(), &error) == FALSE ||
        error != nullptr) {
        fail(error, "read the item");
    }
    SecretValue* value = secret_item_get_secret(item);
    if (value == nullptr) {
        fail(nullptr, "read the item");
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    secret_value_unref(value);
    return text;
}

class SecretServiceKeychain final : public KeychainBackend {
public:
    void store(std::string_view service, std::string_view account, std::string_view secret) override {
        reconnectingOnce([&] { storeOnce(service, account, secret); });
    }
    std::optional<std::string> find(std::string_view service, std::string_view account) override {
        return reconnectingOnce([&] { return findOnce(service, account); });
    }
    void erase(std::string_view service, std::string_view account) override {
        reconnectingOnce([&] { eraseOnce(service, account); });
    }
    std::vector<std::string> accounts(std::string_view service) override {
        return reconnectingOnce([&] { return accountsOnce(service); });
    }

private:
    static void storeOnce(std::string_view service, std::string_view account, std::string_view secret) {
        const std::string s(service), a(account), value(secret);
        const std::string label = s + " (" + a + ")";
        const secret_service::Attributes attributes(s, a);
        // Storing into a locked keyring prompts the member to unlock it, for as long as the wait allows.
        auto store = [&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
            secret_password_storev(schema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.c_str(), cancellable, done, data);
        };
        const secret_service::Awaited call(store);
        if (call.result() == nullptr) {
            secret_service::failGivenUp("save the item");
        }
        GError* error = nullptr;
        if (!secret_password_store_finish(call.result(), &error) || error != nullptr) {
            fail(error, "save the item");
        }
    }

    static std::optional<std::string> findOnce(std::string_view service, std::string_view account) {
        const ItemList items = matchingItems(std::string(service), std::string(account));
        if (!items) {
            return std::nullopt;
        }
        SecretItem* item = firstUnlocked(items);
        if (item == nullptr) {
            failLocked();
        }
        std::string value = secretOf(item);
        // Whatever put it there, it is not a password or token this client saved: reporting it
        // missing would invite a caller to replace it.
        if (!unicode::isValidUtf8(value)) {
            throw KeychainUnavailable("The keyring item is not text.");
        }
        return value;
    }

    static void eraseOnce(std::string_view service, std::string_view account) {
        const std::string s(service), a(account);
        GError* error = nullptr;
        secret_password_clear_sync(schema(), secret_service::cancellable(), &error, "service", s.c_str(),
                                   "account", a.c_str(), nullptr);
        if (error != nullptr) {
            fail(error, "delete the item");
        }
        // A locked item survives the clear without an error.
        if (matchingItems(s, a)) {
            failLocked();
        }
    }

    static std::vector<std::string> accountsOnce(std::string_view service) {
        const std::string s(service);
        GError* error = nullptr;
        GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, secret_service::cancellable(),
                                                   &error, "service", s.c_str(), nullptr);
        if (error != nullptr) {
            fail(error, "list its items");
        }
        std::vector<std::string> out;
        for (GList* it = items; it != nullptr; it = it->next) {
            GHashTable* found = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
            if (const auto* account = static_cast<const char*>(g_hash_table_lookup(found, "account"))) {
                out.emplace_back(account);
            }
            g_hash_table_unref(found);
        }
        g_list_free_full(items, g_object_unref);
        return out;
    }
};

} // namespace

std::unique_ptr<KeychainBackend> makeSecretServiceKeychain() {
    return std::make_unique<SecretServiceKeychain>();
}

} // namespace velmorin
