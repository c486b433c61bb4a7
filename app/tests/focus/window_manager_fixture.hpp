#pragma once
// The member's desktop for the focus tests: a private X server with a real window manager, Grace signed
// on with her main window up and active, Ada and Linus on the same loopback server. Keys go to the window
// the window manager gave the keyboard, as a member's would.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/tests/focus/window_manager_sync.hpp"
#include "app/tests/im/im_test_support.hpp"

#include <QDateTime>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::testing {

// Each key goes to the window that has the keyboard when it is pressed.
inline void typeWhereFocused(std::string_view text) {
    for (const char key : text) {
        QWindow* focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr) << "no window of the application has the keyboard";
        QTest::keyClick(focused, key);
    }
}

// Typed as a member types, a key at a time with a little time between, so that what arrives meanwhile
// arrives while they type.
inline void typeSteadily(std::string_view text) {
    for (const char key : text) {
        typeWhereFocused(std::string_view(&key, 1));
        QTest::qWait(70);
    }
}

inline void pressWhereFocused(Qt::Key key) {
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_NE(focused, nullptr) << "no window of the application has the keyboard";
    QTest::keyClick(focused, key);
}

// Until the window manager has acted on what was just shown, raised or asked for, and the application
// has heard what it did: then where the keys are is where they stay.
inline void settle() {
    ASSERT_TRUE(windowManagerCaughtUp()) << "the window manager never answered";
}

// A challenge's end, ten minutes ahead, in the server's milliseconds: its Accept stays on meanwhile.
inline int64_t tenMinutesAhead() {
    return QDateTime::currentMSecsSinceEpoch() + 600'000;
}

// The window the window manager gave the keyboard (a sheet's window counts as active with its own).
inline bool hasKeys(const QWidget* window) {
    return window != nullptr && QGuiApplication::focusWindow() == window->windowHandle();
}

// The managed windows from the bottom of the window manager's stacking to its top, as it tells them.
inline std::vector<WId> stacking() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(5000);
    const QString told = QString::fromLatin1(xprop.readAllStandardOutput());
    std::vector<WId> order;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(told.section(QLatin1Char('#'), 1)); match.hasNext();) {
        order.push_back(static_cast<WId>(match.next().captured().toULongLong(nullptr, 16)));
    }
    return order;
}

inline bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<WId> order = stacking();
    const auto at = [&](const QWidget* window) {
        return std::find(order.begin(), order.end(), window->winId());
    };
    return at(upper) != order.end() && at(lower) != order.end() && at(upper) > at(lower);
}

// The window manager marks the window as asking for attention (the taskbar shows it waiting).
inline bool marked(const QWidget* window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromLatin1(xprop.readAllStandardOutput())
        .contains(QLatin1String("_NET_WM_STATE_DEMANDS_ATTENTION"));
}

inline bool shown(QWidget* window) {
    return window != nullptr && window->isVisible();
}

// What the X server says of the window: mapped and viewable is on the member's screen.
inline bool onScreen(const QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    xwininfo.waitForFinished(5000);
    return QString::fromLatin1(xwininfo.readAllStandardOutput()).contains(QLatin1String("IsViewable"));
}

// On screen in the window manager's frame, whose edges the application knows: its title bar can be
// clicked where the window manager draws it.
inline bool decorated(const QWidget* window) {
    return onScreen(window) && window->frameGeometry() != window->geometry();
}

// Off the member's screen, or closed and deleted.
inline bool gone(const QWidget* window) {
    return window == nullptr || !onScreen(window);
}

inline std::string draftOf(QWidget* window) {
    if (auto* im = window != nullptr ? window->findChild<IMWindow*>() : nullptr) {
        return im->compose().draft();
    }
    return "(no IM window)";
}

// What a field holds.
inline std::string textOf(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) {
        return line->text().toStdString();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(field)) {
        return text->toPlainText().toStdString();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) {
        return plain->toPlainText().toStdString();
    }
    return "(not a field)";
}

class UnderWindowManager : public TwoMembersTest {
protected:
    UnderWindowManager() = default;
    // A server offering more, such as group chats.
    explicit UnderWindowManager(LoopbackServerOptions options) : TwoMembersTest(std::move(options)) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("VELMORIN_WINDOW_MANAGER")) {
            GTEST_SKIP()
                << "needs the private X server with a window manager (testing/scripts/with-window-manager)";
        }
        server.addAccount("Linus", "torvalds");
        server.addRoom("Den", "Games", "Board games");
        TwoMembersTest::SetUp();
        signOn(linus, "Linus", "torvalds");
        windows = std::make_unique<WindowRegistry>(*grace, *grace.defaults);
        main = windows->open("main");
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        ASSERT_TRUE(eventually([&] { return main->findChild<BuddyListWindow*>() != nullptr; }));
    }

    void TearDown() override {
        windows.reset();
        TwoMembersTest::TearDown();
    }

    BuddyListWindow& list() const { return *main->findChild<BuddyListWindow*>(); }

    // The window manager caught up, and the server has read all Grace sent and she all it sent: what
    // a key answered has reached the server, and what the server sent has reached her windows.
    void settleWithServer() {
        settle();
        testing::settle(*grace, server);
    }

    // The window the member opened, with the keyboard.
    QWidget* opened(const std::string& kind, const std::optional<std::string>& value) {
        QWidget* window = windows->open(kind, value);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    Member linus;
    std::unique_ptr<WindowRegistry> windows;
    QWidget* main = nullptr;
};

} // namespace velmorin::testing
