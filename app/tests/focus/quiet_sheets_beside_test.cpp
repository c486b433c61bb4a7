// A sheet the session put up stays where the member can see it, under a real window manager: above its
// window in the window manager's stacking, however many came and went before it, and beside it as the
// member moves the window, never off the screen; it keeps the keys where they were.
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace velmorin {
namespace {

using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::shown;
using testing::stackedAbove;

void clickThroughTheWindowManager(const QPoint& at) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

ChallengeSheet* challengeOnScreen() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* sheet = qobject_cast<ChallengeSheet*>(window); sheet != nullptr && sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

class UnderWindowManagerBeside : public testing::UnderWindowManager {
protected:
    void challenge(const std::string& id) {
        server.send("Grace", server::Challenged{.id = id,
                                                .from = "Linus",
                                                .app = "chess",
                                                .game = "blitz",
                                                .gameName = "Blitz",
                                                .expiresAt = testing::tenMinutesAhead()});
    }

    // The challenge with this id on screen, come up quietly above the list.
    ChallengeSheet* cameUpQuietly(const std::string& id) {
        ChallengeSheet* sheet = nullptr;
        EXPECT_TRUE(eventually([&] {
            sheet = challengeOnScreen();
            return sheet != nullptr && sheet->invite().id == id;
        }));
        settle();
        if (sheet != nullptr) {
            EXPECT_TRUE(eventually([&] { return stackedAbove(sheet, main); }))
                << "it came up hidden under its window";
        }
        EXPECT_TRUE(hasKeys(main));
        return sheet;
    }
};

TEST_F(UnderWindowManagerBeside, EachChallengeComesUpAboveItsWindowAndMovesWithItOnTheScreen) {
    // Two at once, then one more: each comes up when the last is answered, never behind the list. The
    // first is answered from the keys, the second with a click.
    challenge("c1");
    challenge("c2");
    ChallengeSheet* first = cameUpQuietly("c1");
    ASSERT_NE(first, nullptr);
    pressWhereFocused(QuietSheet::goToKey);
    ASSERT_TRUE(eventually([&] { return hasKeys(first); }));
    QTest::qWait(KeyboardFocus::firstMomentMs);
    pressWhereFocused(Qt::Key_Escape);
    ChallengeSheet* second = cameUpQuietly("c2");
    ASSERT_NE(second, nullptr);
    auto* decline = second->findChild<QPushButton*>("declineButton");
    ASSERT_NE(decline, nullptr);
    QTest::mouseClick(decline, Qt::LeftButton, {}, decline->rect().center());
    ASSERT_TRUE(eventually([&] { return challengeOnScreen() == nullptr && hasKeys(main); }));
    QTest::qWait(KeyboardFocus::typingPauseMs);
    challenge("c3");
    ASSERT_NE(cameUpQuietly("c3"), nullptr);
    // A click in the list goes through the window manager, which raises the window it lands in.
    const QRect list = main->geometry();
    const QRect over = challengeOnScreen()->frameGeometry();
    const QPoint beside = over.left() - list.left() > list.right() - over.right()
                              ? QPoint(list.left() + (over.left() - list.left()) / 2, list.center().y())
                              : QPoint(over.right() + (list.right() - over.right()) / 2, list.center().y());
    ASSERT_FALSE(over.contains(beside)) << "the sheet covers the list";
    clickThroughTheWindowManager(beside);
    settle();
    EXPECT_TRUE(stackedAbove(challengeOnScreen(), main)) << "a click in the list hid it";
    EXPECT_TRUE(hasKeys(main));
    ChallengeSheet* sheet = challengeOnScreen();
    ASSERT_NE(sheet, nullptr);

    // The member moves the list: the sheet keeps its place beside it, above it, and the keys stay.
    const QPoint offset = sheet->frameGeometry().topLeft() - main->frameGeometry().topLeft();
    main->move(main->pos() + QPoint(120, 80));
    ASSERT_TRUE(eventually([&] {
        return sheet->frameGeometry().topLeft() - main->frameGeometry().topLeft() == offset;
    })) << "the sheet stayed where it was";
    settle();
    EXPECT_TRUE(stackedAbove(sheet, main));
    EXPECT_TRUE(hasKeys(main));

    // Moved toward a corner, the list takes the sheet along only as far as the screen goes.
    const QRect screen = main->screen()->availableGeometry();
    main->move(screen.right() - main->frameGeometry().width() / 3,
               screen.bottom() - main->frameGeometry().height() / 3);
    ASSERT_TRUE(eventually([&] { return main->frameGeometry().right() > screen.right(); }));
    EXPECT_TRUE(eventually([&] { return screen.contains(sheet->frameGeometry()); }))
        << "off the screen at " << sheet->frameGeometry().x() << "," << sheet->frameGeometry().y();
    settle();
    EXPECT_TRUE(stackedAbove(sheet, main));
    EXPECT_TRUE(hasKeys(main));
    EXPECT_TRUE(shown(sheet));
    EXPECT_EQ(server.receivedOf<client::AnswerChallenge>().size(), 2U);
}

} // namespace
} // namespace velmorin
