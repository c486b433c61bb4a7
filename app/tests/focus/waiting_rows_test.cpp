// A row the session put up that waited behind a sheet of the member's, under a real window manager:
// once that sheet closes and the waiting one comes up beside its window, the member reaches it with the
// go-to key or a click, types in it, and closes it with Escape.
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/buddylist/buddy_list_command.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace velmorin {
namespace {

using testing::eventually;
using testing::hasKeys;
using testing::settle;
using testing::textOf;

class UnderWindowManagerWaitingRows : public testing::UnderWindowManager {
protected:
    AddBuddySheet* addSheet() const {
        auto* sheet = qobject_cast<AddBuddySheet*>(list().sheets().sheet());
        return sheet != nullptr && sheet->isVisible() ? sheet : nullptr;
    }
};

TEST_F(UnderWindowManagerWaitingRows, AHandedAddThatWaitedBehindTheMembersOwnIsReachedAndClosedByKeys) {
    // How the member goes to the sheet that waited.
    struct GoingTo {
        const char* how;
        std::function<void(QWidget& sheet)> go;
    };
    const GoingTo ways[] = {
        {"by the go-to key", [](QWidget&) { ASSERT_TRUE(testing::pressThroughX(QStringLiteral("F6"))); }},
        {"by a click",
         [](QWidget& sheet) {
             auto* field = sheet.findChild<QLineEdit*>();
             ASSERT_NE(field, nullptr);
             ASSERT_TRUE(testing::clickThroughX(*field));
         }},
    };
    // How the member closes their own sheet: a key, which holds what waits until they pause, or a
    // click, after which it comes up at once, while the window manager still settles the closing.
    struct Closing {
        const char* how;
        std::function<void(QWidget& sheet)> close;
    };
    const Closing closings[] = {
        {"closed by Escape", [](QWidget&) { ASSERT_TRUE(testing::pressThroughX(QStringLiteral("Escape"))); }},
        {"closed by Cancel",
         [](QWidget& sheet) {
             auto* cancel = sheet.findChild<QPushButton*>(QStringLiteral("cancel"));
             ASSERT_NE(cancel, nullptr);
             ASSERT_TRUE(testing::clickThroughX(*cancel));
         }},
    };
    for (const bool inAnotherProgram : {false, true}) {
        for (const Closing& closing : closings) {
            for (const GoingTo& way : ways) {
                SCOPED_TRACE(std::string(inAnotherProgram ? "handed while in another program, " : "") +
                             closing.how + ", gone to " + way.how);
                ASSERT_EQ(opened("main", {}), main);
                list().perform(Command::ShowSheet{Command::Sheet::addBuddy});
                QPointer<AddBuddySheet> own;
                ASSERT_TRUE(eventually([&] { return (own = addSheet()) != nullptr && hasKeys(own); }));
                std::unique_ptr<testing::AnotherProgram> other;
                if (inAnotherProgram) {
                    const QRect screen = main->screen()->availableGeometry();
                    other =
                        std::make_unique<testing::AnotherProgram>(screen.bottomRight() - QPoint(420, 120));
                    ASSERT_TRUE(other->started());
                    ASSERT_TRUE(other->click());
                    ASSERT_TRUE(other->hasKeys());
                }
                windows->open("main", std::nullopt, WindowOpening::bySession);
                main->findChild<MainWindow*>()->openURL(QUrl(QStringLiteral("velmorin://add/Moss")));
                settle();
                if (other) {
                    EXPECT_TRUE(other->activeOnDesktop()) << "the handed link took the keys";
                    // Back in the app, in the sheet they left.
                    ASSERT_TRUE(testing::clickThroughX(*own->findChild<QLineEdit*>()));
                    ASSERT_TRUE(eventually([&] { return hasKeys(own); }));
                    settle();
                }
                ASSERT_TRUE(hasKeys(own)) << "the handed link took the keys";
                closing.close(*own);
                ASSERT_TRUE(eventually([&] { return hasKeys(main); }));
                // The one that waited comes up beside the window after a pause, without the keys.
                QPointer<AddBuddySheet> handed;
                ASSERT_TRUE(
                    eventually([&] { return (handed = addSheet()) != nullptr && handed != own; }, 5000));
                settle();
                ASSERT_TRUE(QuietSheet::waitsForMember(*handed));
                EXPECT_TRUE(hasKeys(main));
                auto* name = handed->findChild<QLineEdit*>();
                ASSERT_NE(name, nullptr);
                const std::string prefilled = textOf(name);
                way.go(*handed);
                ASSERT_TRUE(eventually([&] { return hasKeys(handed); })) << "the keys never reached it";
                EXPECT_FALSE(QuietSheet::waitsForMember(*handed));
                testing::XTyping typed("x");
                ASSERT_TRUE(typed.done());
                EXPECT_TRUE(eventually([&] { return textOf(name) != prefilled; }))
                    << "typed keys went nowhere";
                // Past its first moment, when keys from before it came no longer count.
                QTest::qWait(KeyboardFocus::firstMomentMs);
                ASSERT_TRUE(testing::pressThroughX(QStringLiteral("Escape")));
                EXPECT_TRUE(eventually([&] { return handed.isNull() || !handed->isVisible(); }))
                    << "Escape didn't close it";
                EXPECT_TRUE(eventually([&] { return hasKeys(main); }));
                other.reset();
                QTest::qWait(KeyboardFocus::typingPauseMs);
            }
        }
    }
}

} // namespace
} // namespace velmorin
