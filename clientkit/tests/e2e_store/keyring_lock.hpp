#pragma once
// Locks the Secret Service's default collection, as a screen lock would. Nothing here unlocks it again
// without a prompt, so a test that calls this runs last in its program.
#include <libsecret/secret.h>

#include <gtest/gtest.h>

namespace velmorin::testing {

inline void lockDefaultCollection() {
    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(secrets, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(secrets, "default", SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    ASSERT_GE(secret_service_lock_sync(secrets, objects, nullptr, nullptr, &error), 1);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(secrets);
}

} // namespace velmorin::testing
