// The keychain over the Secret Service (libsecret), the desktop's store for passwords.
#include "clientkit/keychain/keychain.hpp"

#include "protocol/unicode/unicode.hpp"

#include <libsecret/secret.h>

namespace velmorin {
namespace {

const SecretSchema* schema() {
    // Items are matched by their attributes alone, so other tools can find them by service and account.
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

[[noreturn]] void fail(GError* error, const char* action) {
    std::string message = std::string("The keychain could not ") + action;
    if (error != nullptr) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    throw KeychainUnavailable(message);
}

class SecretServiceKeychain final : public KeychainBackend {
public:
    void store(std::string_view service, std::string_view account, std::string_view secret) override {
        const std::string s(service), a(account), value(secret);
        const std::string label = s + " (" + a + ")";
        GError* error = nullptr;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           value.c_str(), nullptr, &error, "service", s.c_str(),
                                                           "account", a.c_str(), nullptr);
        if (!stored || error != nullptr) {
            fail(error, "save the item");
        }
    }

    std::optional<std::string> find(std::string_view service, std::string_view account) override {
        const std::string s(service), a(account);
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.c_str(), "account",
                                                   a.c_str(), nullptr);
        if (error != nullptr) {
            fail(error, "read the item");
        }
        if (found == nullptr) {
            return std::nullopt;
        }
        std::string value(found);
        secret_password_free(found);
        if (!unicode::isValidUtf8(value)) {
            return std::nullopt;
        }
        return value;
    }

    void erase(std::string_view service, std::string_view account) override {
        const std::string s(service), a(account);
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
        if (error != nullptr) {
            fail(error, "delete the item");
        }
    }

    std::vector<std::string> accounts(std::string_view service) override {
        const std::string s(service);
        GError* error = nullptr;
        GList* items =
            secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &error, "service", s.c_str(), nullptr);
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

std::unique_ptr<KeychainBackend> makeSecretServiceKeychain() { return std::make_unique<SecretServiceKeychain>(); }

} // namespace velmorin
