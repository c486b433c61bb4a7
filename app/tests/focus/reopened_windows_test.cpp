// A window the member closed or put away through the window manager comes back on the desktop they are
// on when they ask for it again, whichever way it went: its close button, its native window destroyed
// under the program, minimized, or left on another desktop. Each kind goes through the one registry, so
// a single window (the chat-log browser) and one of a group (an IM) stand for all of them.
#include "app/tests/focus/window_manager_fixture.hpp"

#include <QPointer>
#include <QProcess>

#include <functional>

namespace velmorin {
namespace {

using testing::decorated;
using testing::eventually;
using testing::gone;
using testing::onScreen;
using testing::settle;

using UnderWindowManagerReopened = testing::UnderWindowManager;

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLatin1(process.readAllStandardOutput());
}

QString idOf(QWidget* window) {
    return QString::number(window->winId());
}

struct Way {
    const char* name;
    std::function<void(QWidget*)> putAway;
};

TEST_F(UnderWindowManagerReopened, AWindowPutAwayByTheWindowManagerComesBackWhenAskedForAgain) {
    const std::vector<Way> ways = {
        {"its close button",
         [](QWidget* window) {
             // Openbox draws the close button at the right end of the title bar.
             const QRect frame = window->frameGeometry();
             run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(frame.right() - 8),
                  QString::number(frame.top() + 9), QStringLiteral("click"), QStringLiteral("1")});
         }},
        {"its native window destroyed",
         [](QWidget* window) {
             run(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), idOf(window)});
         }},
        {"minimized",
         [](QWidget* window) {
             run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), idOf(window)});
         }},
        {"left on another desktop",
         [](QWidget* window) {
             run(QStringLiteral("xdotool"), {QStringLiteral("set_num_desktops"), QStringLiteral("2")});
             run(QStringLiteral("xdotool"),
                 {QStringLiteral("set_desktop_for_window"), idOf(window), QStringLiteral("1")});
         }},
    };
    const std::vector<std::pair<std::string, std::optional<std::string>>> kinds = {{"chatlogs", std::nullopt},
                                                                                   {"im", "Ada"}};
    for (const auto& [kind, value] : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(kind + ", " + way.name);
            QPointer<QWidget> window = opened(kind, value);
            // Framed, with the title bar whose close button is clicked.
            ASSERT_TRUE(eventually([&] { return decorated(window); }));
            way.putAway(window);
            // Put away, it is off the member's screen.
            ASSERT_TRUE(eventually([&] { return gone(window); }))
                << "still on screen: the way of putting it away did nothing";
            // As the member asks again only once they saw it go: the application heard of it too.
            settle();
            QPointer<QWidget> again = opened(kind, value);
            EXPECT_TRUE(eventually([&] { return onScreen(again); }));
            EXPECT_TRUE(testing::hasKeys(again));
            again->close();
            ASSERT_TRUE(eventually([&] { return gone(again); }));
        }
    }
}

} // namespace
} // namespace velmorin
