/*
 * Uses Qt's own X11 connection to give a window the keyboard focus, to ask the window manager to
 * mark a window as wanting attention, and to tell whose window is active. Each of the three entry
 * points starts from displayOf; without a connection the first two do nothing and holder answers
 * unknown. Questions wait for the server's reply, while the focus and attention requests are only
 * sent, so neither reports whether it took effect.
 */
#include "app/platform/desktop_keys.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace velmorin::DesktopKeys {
namespace {

// Replies from xcb are allocated with malloc, so they must go back through free and not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using Owned = std::unique_ptr<Reply, FreeReply>;

// Passing 0 makes the server create the atom if it is new, so none comes back only when the
// request itself fails. Each call waits for a round trip.
xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    const Owned<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window the window manager names active on the root (`_NET_ACTIVE_WINDOW`): XCB_WINDOW_NONE when
// none is, nothing when it doesn't say.
std::optional<xcb_window_t> activeWindow(xcb_connection_t* connection) {
    // The length sent leaves out the closing null: sizeof gives 19, the name has 18 characters.
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    // Passing 1 asks for the atom only if it already exists; if nobody has made it, no window
    // manager can have set the property.
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || screen == nullptr) {
        return std::nullopt;
    }
    // The length of 1 counts 32-bit units, so one window id is read.
    const Owned<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    // A property that was never set comes back with another type, which means the window manager
    // doesn't say; that differs from a set property holding XCB_WINDOW_NONE.
    if (!property || property->type != XCB_ATOM_WINDOW || property->format != 32 ||
        xcb_get_property_value_length(property.get()) < static_cast<int>(sizeof(xcb_window_t))) {
        return std::nullopt;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

// Whether the window is on the screen: one the window manager still names after it went (a sheet closed
// and destroyed before the window manager caught up) has no keys to give.
bool viewable(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    // A destroyed window yields an error and no reply. The error is the caller's to free, and free
    // accepts the null left when there was none.
    std::free(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Null when Qt runs on another platform, such as Wayland, or before the application exists. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* displayOf() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

} // namespace

void moveWithin(const QWidget& to, uint32_t userTime) {
    xcb_connection_t* connection = displayOf();
    // The server uses the time to ignore a focus request older than the last focus change;
    // XCB_CURRENT_TIME would skip that ordering, so it is refused. The handle is tested first
    // because winId would create a native window for a widget without one.
    if (connection == nullptr || userTime == XCB_CURRENT_TIME || to.windowHandle() == nullptr) {
        return;
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(to.winId()), userTime);
    // Requests wait in xcb's buffer until flushed.
    xcb_flush(connection);
}

void markForAttention(const QWidget& window) {
    xcb_connection_t* connection = displayOf();
    if (connection == nullptr || window.windowHandle() == nullptr) {
        return;
    }
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t attention = atomNamed(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (state == XCB_ATOM_NONE || attention == XCB_ATOM_NONE || screen == nullptr) {
        return;
    }
    // Zeroed first, so data32[2], the place for a second state to change, stays empty.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = state;
    constexpr uint32_t add = 1;
    constexpr uint32_t fromAnApplication = 1;
    event.data.data32[0] = add;
    event.data.data32[1] = attention;
    event.data.data32[3] = fromAnApplication;
    // Sent to the root with these masks so that the window manager receives it, since it is the
    // one that changes the state of a managed window.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

Holder holder() {
    xcb_connection_t* connection = displayOf();
    if (connection == nullptr) {
        return Holder::unknown;
    }
    const std::optional<xcb_window_t> active = activeWindow(connection);
    if (!active) {
        return Holder::unknown;
    }
    // The test for none comes first, so the server is never asked about window 0. A window that is
    // gone or hidden counts as no window, not as another program's.
    if (*active == XCB_WINDOW_NONE || !viewable(connection, *active)) {
        return Holder::noWindow;
    }
    for (const QWindow* window : QGuiApplication::allWindows()) {
        // The handle is tested before winId, which would otherwise create a native window just by
        // being asked.
        if (window->handle() != nullptr && window->winId() == *active) {
            return Holder::thisProgram;
        }
    }
    return Holder::anotherProgram;
}

} // namespace velmorin::DesktopKeys
