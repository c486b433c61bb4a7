/*
 * Chooses between a source that asks the X server for the time since the last input and one that
 * has no answer. The environment is checked first, then the display is opened and probed for its
 * screen-saver extension. A failure at any of these steps logs a line and falls back to the
 * unknown source, so the caller gets an object either way. On success the connection and the info
 * buffer pass to the X11 source, which releases both.
 */
#include "clientkit/platform/idle_source.hpp"

#include "clientkit/logging/log.hpp"

#include <cstdlib>
#include <string_view>

// Xlib defines macros with common names (Status, None, Bool), so it comes after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace velmorin {
namespace {

class UnknownIdleSource final : public IdleSource {
public:
    std::optional<std::chrono::milliseconds> sinceLastInput() override { return std::nullopt; }
};

class X11IdleSource final : public IdleSource {
public:
    X11IdleSource(Display* display, XScreenSaverInfo* info) : display_(display), info_(info) {}
    ~X11IdleSource() override {
        // The buffer comes from Xlib's allocator, so XFree releases it, not delete.
        XFree(info_);
        XCloseDisplay(display_);
    }

    std::optional<std::chrono::milliseconds> sinceLastInput() override {
        if (XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_) == 0) {
            // A failed query is reported as not known, since zero would read as input just now.
            return std::nullopt;
        }
        return std::chrono::milliseconds(info_->idle);
    }

private:
    Display* display_;
    XScreenSaverInfo* info_;
};

bool isWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    // Under Wayland an X server only sees the input of X programs, so its idle time would be wrong.
    return std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (type != nullptr && std::string_view(type) == "wayland");
}

} // namespace

std::unique_ptr<IdleSource> IdleSource::unknown() {
    return std::make_unique<UnknownIdleSource>();
}

std::unique_ptr<IdleSource> IdleSource::system() {
    if (isWaylandSession() || std::getenv("DISPLAY") == nullptr) {
        Log::session().info("idle time: not available on this display");
        return unknown();
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Log::session().info("idle time: the X display could not be opened");
        return unknown();
    }
    int eventBase = 0;
    int errorBase = 0;
    XScreenSaverInfo* info = nullptr;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase) == 0 ||
        (info = XScreenSaverAllocInfo()) == nullptr) {
        // The buffer is allocated only after the extension was found, so info is null here and
        // only the display needs closing.
        Log::session().info("idle time: the X display has no screen-saver extension");
        XCloseDisplay(display);
        return unknown();
    }
    return std::make_unique<X11IdleSource>(display, info);
}

} // namespace velmorin
