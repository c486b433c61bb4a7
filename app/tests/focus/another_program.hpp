#pragma once
// Another program on the member's desktop, in a process of its own: a window with one field, clicked
// into and typed in through the window manager and the X server, as a member does. What it tells on
// its standard output is the oracle of where the member's typing went.
#include <QProcess>
#include <QString>
#include <QWidget>

#include <string>

namespace velmorin::testing {

class AnotherProgram {
public:
    // Started with its window at that point of the screen; started() says whether it came up.
    explicit AnotherProgram(QPoint at);
    ~AnotherProgram();
    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;

    // Its window is on the screen, under the window manager.
    bool started();
    // A member's click in its field: the window manager activates it, then the click goes through.
    bool click();
    // The same click with the caller's thread held until the window manager names this window active,
    // processing no events meanwhile: for a click that lands between two steps of the client's.
    bool clickHoldingTheClient();
    // Until it says it has the keys, or that it lost them.
    bool hasKeys();
    bool lostKeys();
    // The window manager names its window active on the desktop.
    bool activeOnDesktop() const;
    // What its field holds now, as it last said.
    std::string text();

private:
    void read();

    QProcess process_;
    QString buffered_;
    unsigned long window_ = 0;
    bool active_ = false;
    std::string text_;
};

// Keys typed through the X server into whichever window the desktop gave the keyboard, a key at a time
// with a member's pause between: started now, running on while the test goes on.
class XTyping {
public:
    explicit XTyping(const std::string& text, int pauseMs = 70);
    bool done();

private:
    QProcess xdotool_;
};

// A key pressed and released through the X server (an X key name: "F6", "Escape"), to whichever window
// the desktop gave the keyboard; and a click through it at the middle of a widget, as a member's.
bool pressThroughX(const QString& key);
bool clickThroughX(const QWidget& widget);

// The desktop's active window becomes this one, as a member's click on it in the taskbar does.
bool activateFromTheTaskbar(const QWidget& window);

} // namespace velmorin::testing
