// The sweep of where keys go, driven from the project's own tables so that a new window kind or a new
// sheet row is covered without being listed: every kind of window_kinds.cpp opened by the session, and
// every row of the main window's and the buddy list's sheet tables that the session puts up, each arriving while the member
// types in an open IM and in an open sheet of their own, with real keys under the window manager. Each
// window is built once per place, in one process.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <functional>
#include <map>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::typeSteadily;

class UnderWindowManagerSweep : public testing::UnderWindowManager {
protected:
    // How the session brings up each of its sheets here, and takes it down again, by the row's kind;
    // or, for a sheet that only comes some other way, why it is not swept here. A row the session puts
    // up that is missing here fails the sweep.
    struct Arrival {
        std::function<void()> arrive;
        std::function<void()> withdraw;
        const char* notSwept = nullptr;
    };
    std::map<std::string, Arrival> arrivals() {
        Account& account = grace->account();
        return {
            {"warning", {[this] { server.send("Grace", server::Warned{.by = "Linus", .level = 10}); },
                         [&account] { account.setWarningNotice(std::nullopt); }}},
            {"challenge",
             {[this] {
                  server.send("Grace", server::Challenged{.id = "sweep", .from = "Linus", .app = "chess", .game = "blitz",
                                                          .gameName = "Blitz",
                                                          .expiresAt = testing::tenMinutesAhead()});
              },
              [this] { grace->apps().setChallengeInvites({}); }}},
            {"recoveryCode", {[&account] { account.setRecoveryCodeToShow("QUIET-KEYS-1234"); },
                              [&account] { account.setRecoveryCodeToShow(std::nullopt); }}},
            {"interests", {[&account] { account.setFirstSignOnInterests(Interests{}); },
                           [&account] { account.setFirstSignOnInterests(std::nullopt); }}},
            {"buddyRequest",
             {[this] { server.send("Grace", server::BuddyRequests{.list = {{.name = "Linus", .number = 7}}}); },
              [this] { grace->buddyList().setBuddyRequests({}); }}},
            {"notice",
             {[this] {
                  server.send("Grace", server::Error{.message = "Please read the rules.", .code = ErrorCode::operatorNotice});
              },
              [this] { grace->operators().setOperatorNotice(std::nullopt); }}},
            {"trust", {{}, {}, "it asks during a sign-on over TLS to a server whose certificate changed"}},
        };
    }

    // Every row of the main window's and the buddy list's sheet tables that the session puts up, with
    // how it arrives; a row the table above has no way to bring up fails the sweep.
    struct SessionSheet {
        std::string kind;
        SheetTable* table;
        const Arrival* arrival;
    };
    std::vector<SessionSheet> sessionSheets(const std::map<std::string, Arrival>& table) const {
        std::vector<SessionSheet> found;
        for (SheetTable* sheets : {&main->findChild<MainWindow*>()->sheets(), &list().sheets()}) {
            for (const SheetRow& row : sheets->rows()) {
                if (row.opening != WindowOpening::bySession) {
                    continue;
                }
                const auto arrival = table.find(row.kind);
                if (arrival == table.end()) {
                    ADD_FAILURE() << "the sweep has no way to bring up the sheet " << row.kind;
                } else if (arrival->second.notSwept == nullptr) {
                    found.push_back({row.kind, sheets, &arrival->second});
                }
            }
        }
        return found;
    }

    // Where the keys are, for a failure to say.
    static std::string keysAt() {
        const QWidget* window = QApplication::activeWindow();
        const QWidget* widget = QApplication::focusWidget();
        return "the keys are with " + (window != nullptr ? window->objectName().toStdString() : "no window") + " / " +
               (widget != nullptr ? widget->objectName().toStdString() : "no widget");
    }

    // What the member typed into, for each place: Ada's IM, or the custom-status sheet over the list.
    enum class Place { im, sheet };
    std::string typedAt(Place place, QWidget* toAda) const {
        if (place == Place::im) {
            return draftOf(toAda);
        }
        auto* field = list().sheet() != nullptr ? list().sheet()->findChild<QLineEdit*>("statusText") : nullptr;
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
            ASSERT_TRUE(eventually([&] { return list().sheet() != nullptr && list().sheet()->isActiveWindow(); }));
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
            EXPECT_EQ(typedAt(place, toAda), typed) << "after a window of kind " << kind.id << "; " << keysAt();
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
            EXPECT_EQ(typedAt(place, toAda), typed) << "as the sheet " << row.kind << " arrived; " << keysAt();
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
