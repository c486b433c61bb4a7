#pragma once
// The keyring daemon's prompter, as a member who never answers it: it takes the name the daemon asks
// to unlock a locked collection through, and every call it gets is kept unanswered, so the keyring
// call that needs the unlock waits for ever. Counts the calls, to tell when the daemon is waiting on it.
#include <gio/gio.h>

#include <atomic>
#include <stdexcept>

namespace velmorin::testing {

class SilentPrompter {
public:
    SilentPrompter() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // A connection of its own: the keychain's calls share the process's usual one.
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (connection_ == nullptr) {
            throw std::runtime_error("no session bus for the prompter");
        }
        filter_ =
            g_dbus_connection_add_filter(connection_, &SilentPrompter::keepUnanswered, &asked_, nullptr);
        // DBUS_NAME_FLAG_DO_NOT_QUEUE: the name now, or an error.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        guint32 outcome = 0;
        if (reply != nullptr) {
            g_variant_get(reply, "(u)", &outcome);
            g_variant_unref(reply);
        }
        // 1: the primary owner.
        if (outcome != 1) {
            throw std::runtime_error("the prompter's name is taken");
        }
    }
    ~SilentPrompter() {
        g_dbus_connection_remove_filter(connection_, filter_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    SilentPrompter(const SilentPrompter&) = delete;
    SilentPrompter& operator=(const SilentPrompter&) = delete;

    int asked() const { return asked_.load(); }

private:
    static GDBusMessage* keepUnanswered(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                        gpointer asked) {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            ++*static_cast<std::atomic<int>*>(asked);
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* connection_ = nullptr;
    guint filter_ = 0;
    std::atomic<int> asked_{0};
};

} // namespace velmorin::testing
