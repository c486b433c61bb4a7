#include "app/tests/focus/window_manager_sync.hpp"

#include "clientkit/tests/eventually.hpp"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace velmorin::testing {
namespace {

// A connection and an unmapped window of the test's own: the application's requests are flushed before
// the question is asked, and the answer arrives where nothing else reads.
struct Probe {
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    Atom request = 0;
    Atom extents = 0;

    Probe() {
        if (display == nullptr) {
            return;
        }
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    }
    ~Probe() {
        if (display != nullptr) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    void ask() const {
        XDeleteProperty(display, window, extents);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = request;
        message.xclient.format = 32;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(display);
    }

    bool answered() const {
        bool seen = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            seen = seen || (event.type == PropertyNotify && event.xproperty.atom == extents &&
                            event.xproperty.state == PropertyNewValue);
        }
        return seen;
    }
};

} // namespace

bool windowManagerCaughtUp() {
    static Probe probe;
    if (probe.display == nullptr) {
        return false;
    }
    // The application's requests reach the server before the question does.
    QGuiApplication::sync();
    probe.ask();
    const bool answered = eventually([] { return probe.answered(); });
    // What the window manager did before answering reaches the application's windows.
    QGuiApplication::sync();
    return answered;
}

} // namespace velmorin::testing
