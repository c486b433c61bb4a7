// The sweep of where keys go, driven from the project's own tables so that a new window kind or a new
// sheet row is covered without being listed: every kind of window_kinds.cpp opened by the session, and
// every row of the main window's and the buddy list's sheet tables that the session puts up, each arriving
// while the member types in an open IM and in an open sheet of their own, with real keys under the window
// manager. Each window is built once per place, in one process.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/tests/focus/sweep_fixture.hpp"

#include <QLineEdit>
#include <QTreeView>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::typeSteadily;

class UnderWindowManagerSweep : public testing::UnderWindowManagerSheets {
protected:
    // What the member typed into, for each place: Ada's IM, or the custom-status sheet over the list.
    enum class Place { im, sheet };
    std::string typedAt(Place place, QWidget* toAda) const {
        if (place == Place::im) {
            return draftOf(toAda);
        }
        auto* field =
            list().sheet() != nullptr ? list().sheet()->findChild<QLineEdit*>("statusText") : nullptr;
        return field != nullptr ? field->text().toStdString() : "(no sheet)";
    }
};

TEST_F(UnderWindowManagerSweep, NothingTheSessionOpensOrPutsUpTakesTheKeysFromWhereTheMemberTypes) {
    const auto table = arrivals();
    for (const Place place : {Place::im, Place::sheet}) {
        SCOPED_TRACE(place == Place::im ? "typing in an IM" : "typing in a sheet");
        QWidget* toAda = nullptr;
        if (place == Place::im) {
            toAda = opened("im", "ada");
        } else {
            ASSERT_EQ(opened("main", {}), main);
            list().perform(Command::ShowSheet{Command::Sheet::customStatus});
            ASSERT_TRUE(
                eventually([&] { return list().sheet() != nullptr && list().sheet()->isActiveWindow(); }));
        }
        std::string typed;
        const auto typeOn = [&](const std::string& text) {
            typeSteadily(text);
            typed += text;
        };
        typeOn("k ");

        // Every kind of window, as the session opens it: built once here, left open until the end.
        for (const WindowKind& kind : WindowKind::all()) {
            const std::optional<std::string> value =
                kind.shape == WindowKind::Shape::group ? std::optional("sweep-" + kind.id) : std::nullopt;
            windows->open(kind.id, value, WindowOpening::bySession);
            // A letter each: the status field holds sixty characters.
            typeOn(kind.id.substr(0, 1));
            EXPECT_EQ(typedAt(place, toAda), typed)
                << "after a window of kind " << kind.id << "; " << keysAt();
        }
        settle();
        typeOn(" ");

        // Every sheet the session puts up on the main window, while the member keeps typing.
        for (const SessionSheet& row : sessionSheets(table)) {
            SCOPED_TRACE(row.kind);
            row.arrival->arrive();
            typeOn("t");
            settle();
            typeOn("k ");
            EXPECT_EQ(typedAt(place, toAda), typed)
                << "as the sheet " << row.kind << " arrived; " << keysAt();
            row.arrival->withdraw();
            QTest::qWait(KeyboardFocus::typingPauseMs);
        }
        typeOn("end");
        EXPECT_EQ(typedAt(place, toAda), typed);

        for (QWidget* window : windows->windows()) {
            if (window != main) {
                window->close();
            }
        }
        if (place == Place::sheet) {
            pressWhereFocused(Qt::Key_Escape);
        }
        QTest::qWait(KeyboardFocus::typingPauseMs);
    }
}

// Every sheet the session puts up on the main window and the buddy list, arriving while the member is
// idle in the list: it comes up quietly, the list keeps the keys and answers them, and no Return or
// Space answers the sheet until the member goes to it; when it goes, the keys are back in the list.
TEST_F(UnderWindowManagerSweep, WhatTheSessionPutsUpOverTheIdleListWaitsForTheMemberToGoToIt) {
    const auto table = arrivals();
    QTreeView& tree = list().tree();
    for (const SessionSheet& row : sessionSheets(table)) {
        SheetTable* sheets = row.table;
        SCOPED_TRACE(row.kind);
        ASSERT_TRUE(eventually([&] { return hasKeys(main) && tree.hasFocus(); })) << keysAt();
        QTest::qWait(KeyboardFocus::typingPauseMs);
        row.arrival->arrive();
        ASSERT_TRUE(eventually([&] { return sheets->sheet() != nullptr && sheets->sheet()->isVisible(); }));
        QDialog* sheet = sheets->sheet();
        // Past its first moment.
        QTest::qWait(KeyboardFocus::firstMomentMs);
        settle();
        EXPECT_TRUE(hasKeys(main)) << keysAt();
        // Its first buddy is current: Return opens her window, and answers nothing.
        pressWhereFocused(Qt::Key_Space);
        pressWhereFocused(Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return hasKeys(windows->find("im", "ada")); })) << keysAt();
        EXPECT_EQ(sheets->sheet(), sheet);
        EXPECT_TRUE(sheet->isVisible()) << "answered by a key meant for the list";
        windows->find("im", "ada")->close();
        ASSERT_EQ(opened("main", {}), main);
        pressWhereFocused(QuietSheet::goToKey);
        EXPECT_TRUE(eventually([&] { return hasKeys(sheet); })) << keysAt();
        row.arrival->withdraw();
        ASSERT_TRUE(eventually([&] { return sheets->sheet() == nullptr; }));
        EXPECT_TRUE(eventually([&] { return hasKeys(main) && tree.hasFocus(); })) << keysAt();
    }
}

} // namespace
} // namespace velmorin
