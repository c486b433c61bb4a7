// The sweep of where keys go, driven from the project's own tables so that a new window kind or a new
// sheet row is covered without being listed: every kind of window_kinds.cpp opened by the session, and
// every row of the main window's and the buddy list's sheet tables that the session puts up, each arriving while the member
// types in an open IM and in an open sheet of their own, with real keys under the window manager. Each
// window is built once per place, in one process.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>

#include <functional>
#include <map>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::pressWhereFocused;
using testing::typeWhereFocused;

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
                                                          .expiresAt = QDateTime::currentSecsSinceEpoch() + 600});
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

    // A key at a time, with the time a member leaves between keys.
    static void typeSteadily(std::string_view text) {
        for (const char key : text) {
            typeWhereFocused(std::string_view(&key, 1));
            QTest::qWait(60);
        }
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
        QTest::qWait(300);
        typeOn(" ");

        // Every sheet the session puts up on the main window, while the member keeps typing.
        std::vector<SheetRow> rows = main->findChild<MainWindow*>()->sheets().rows();
        const std::vector<SheetRow>& listRows = list().sheets().rows();
        rows.insert(rows.end(), listRows.begin(), listRows.end());
        for (const SheetRow& row : rows) {
            if (row.opening != WindowOpening::bySession) {
                continue;
            }
            SCOPED_TRACE(row.kind);
            const auto arrival = table.find(row.kind);
            if (arrival == table.end()) {
                ADD_FAILURE() << "the sweep has no way to bring up the sheet " << row.kind;
                continue;
            }
            if (arrival->second.notSwept != nullptr) {
                continue;
            }
            arrival->second.arrive();
            typeOn("t");
            QTest::qWait(200);
            typeOn("k ");
            EXPECT_EQ(typedAt(place, toAda), typed) << "as the sheet " << row.kind << " arrived; " << keysAt();
            arrival->second.withdraw();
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

} // namespace
} // namespace velmorin
