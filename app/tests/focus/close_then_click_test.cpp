// The close-then-click trial, under a real window manager: every row of every sheet table, closed each
// way it closes (Return, Escape, each of its buttons), then a click through the window manager into a
// field of another kind of window a moment later, and typing there. The click's activation reaches the
// application before the click does, so a closing sheet that took it for keys landing elsewhere would
// ask the keys back from where the member clicked: every character must land in the field clicked.
//
// The whole cross-product (each row, way, delay and window kind) would take hours of a two-core machine:
// each row is closed each way once, and the delays and the windows clicked into rotate over the trials,
// so that every delay and every kind of window with a field is clicked into.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/sweep_fixture.hpp"
#include "app/tests/outside/outside_test_support.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include <array>
#include <iostream>
#include <memory>
#include <set>

namespace velmorin {
namespace {

using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::textOf;
using testing::typeWhereFocused;

// What a member's click does: the window manager sees it first, activates the window it lands in, then
// lets the click through.
class Click {
public:
    explicit Click(QPoint at) {
        xdotool_.start(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
    // The application keeps running meanwhile, as it does while a member clicks.
    bool done() {
        return eventually([this] { return xdotool_.state() == QProcess::NotRunning; }) &&
               xdotool_.exitStatus() == QProcess::NormalExit && xdotool_.exitCode() == 0;
    }

private:
    QProcess xdotool_;
};

QPoint middleOf(const QWidget& widget) {
    return widget.mapToGlobal(widget.rect().center());
}

void clear(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->clear();
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        text->clear();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->clear();
    }
}

// The first field of a window a member types into, in Tab order.
QWidget* firstField(QWidget& window) {
    for (QWidget* widget = window.nextInFocusChain(); widget != nullptr && widget != &window;
         widget = widget->nextInFocusChain()) {
        if (widget->window() == &window && KeyboardFocus::isTypingField(*widget) && widget->isVisible() &&
            widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) != 0) {
            return widget;
        }
    }
    return nullptr;
}

// A button's name for the trial: its object name, or its words.
std::string nameOf(const QAbstractButton& button) {
    return !button.objectName().isEmpty() ? button.objectName().toStdString()
                                          : button.text().remove(QLatin1Char('&')).toStdString();
}

// Grace is an operator, so that the admin panel and the Inbox are windows she has too; an outside
// account is signed on for the outside network's sheet and windows.
class UnderWindowManagerCloseThenClick : public testing::UnderWindowManagerSheets {
protected:
    void SetUp() override {
        server.admin().operators = {"grace"};
        UnderWindowManagerSheets::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(oscar.start());
        oscar.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
        ann = std::make_unique<testing::OutsideMember>("Ann Example", AIMProtocol::oscar, oscar.port(),
                                                       "ann-pass");
        ASSERT_TRUE(ann->signOn());
        outside = std::make_unique<WindowRegistry>(*grace, *grace.defaults, *ann->networks);
    }

    void TearDown() override {
        outside.reset();
        UnderWindowManagerSheets::TearDown();
    }

    // How the member opens each sheet of theirs, by the row's kind. A row the member opens that is
    // missing here fails the trial.
    std::map<std::string, std::function<void()>> openings() {
        const auto show = [this](Command::Sheet sheet) {
            return [this, sheet] { list().perform(Command::ShowSheet{sheet}); };
        };
        using Sheet = Command::Sheet;
        return {
            {"invites", show(Sheet::invites)},
            {"newGroupChat", show(Sheet::newGroupChat)},
            {"addBuddy", show(Sheet::addBuddy)},
            {"report", [this] { list().perform(Command::Report{"Ada"}); }},
            {"addNetworkBuddy",
             [this] {
                 list().perform(Command::AddNetworkBuddy{&ann->connection(), std::nullopt});
             }},
            {"customStatus", show(Sheet::customStatus)},
            {"away", show(Sheet::away)},
            {"newGroup", show(Sheet::newGroup)},
            {"rename", [this] { list().perform(Command::RenameGroup{"Buddies"}); }},
            {"visibleTo", show(Sheet::visibleTo)},
            {"devices", show(Sheet::devices)},
        };
    }

    // Every row of the two tables, with how it comes up.
    struct Row {
        std::string kind;
        SheetTable* table;
        std::function<void()> bringUp;
        bool bySession;
    };
    std::vector<Row> rows() {
        const auto byMember = openings();
        const auto bySession = arrivals();
        std::vector<Row> found;
        for (SheetTable* sheets : {&main->findChild<MainWindow*>()->sheets(), &list().sheets()}) {
            for (const SheetRow& row : sheets->rows()) {
                // An answer to the member's request comes as the session's sheets do.
                if (row.opening != WindowOpening::byMember) {
                    const auto arrival = bySession.find(row.kind);
                    if (arrival == bySession.end()) {
                        ADD_FAILURE() << "the trial has no way to bring up the sheet " << row.kind;
                    } else if (arrival->second.notSwept == nullptr) {
                        found.push_back({row.kind, sheets, arrival->second.arrive, true});
                    }
                    continue;
                }
                const auto opening = byMember.find(row.kind);
                if (opening == byMember.end()) {
                    ADD_FAILURE() << "the trial has no way to open the sheet " << row.kind;
                } else {
                    found.push_back({row.kind, sheets, opening->second, false});
                }
            }
        }
        return found;
    }

    // The ways a sheet as it comes up may close: Return when its default button can be pressed, Escape,
    // and each of its buttons that can be pressed.
    static std::vector<std::string> waysToClose(QDialog& sheet) {
        std::vector<std::string> ways;
        bool returnCloses = false;
        std::vector<std::string> buttons;
        for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
            // A button with a menu opens the menu.
            if (!button->isVisibleTo(&sheet) || !button->isEnabled() || button->menu() != nullptr) {
                continue;
            }
            returnCloses = returnCloses || button->isDefault();
            buttons.push_back(nameOf(*button));
        }
        if (returnCloses) {
            ways.emplace_back("Return");
        }
        ways.emplace_back("Escape");
        ways.insert(ways.end(), buttons.begin(), buttons.end());
        return ways;
    }

    // The kinds of window the member clicks into, each open once with a field to type in, apart from the
    // list the sheets hang off.
    struct Target {
        std::string kind;
        QWidget* window;
        QWidget* field;
    };
    std::vector<Target> targets() {
        grace->rooms().join("Den");
        grace->groupChats().createGroupChat("Engines", {"Ada"});
        EXPECT_TRUE(eventually([&] {
            return grace->rooms().rooms().contains("den") && grace->groupChats().groupChats().size() == 1;
        }));
        const std::string chat = grace->groupChats().groupChats().empty()
                                     ? "none"
                                     : grace->groupChats().groupChats().begin()->first;
        const std::string bob = MainWindowRules::outsideConversation(ann->id(), "bobsmith");
        const std::map<std::string, std::string> values = {
            {"im", "ada"},   {"aim", bob},       {"aiminfo", bob},   {"groupchat", chat},
            {"room", "den"}, {"profile", "ada"}, {"hostchat", "ada"}};
        std::vector<Target> found;
        for (const WindowKind& kind : WindowKind::all()) {
            if (kind.id == "main") {
                continue;
            }
            std::optional<std::string> value;
            if (kind.shape == WindowKind::Shape::group) {
                value = values.contains(kind.id) ? values.at(kind.id) : "sweep-" + kind.id;
            }
            WindowRegistry& registry = kind.id.starts_with("aim") ? *outside : *windows;
            QWidget* window = registry.open(kind.id, value, WindowOpening::bySession);
            QWidget* field = nullptr;
            // A window that fills in once the session answers gets its field then.
            if (eventually([&] { return testing::shown(window) && (field = firstField(*window)) != nullptr; },
                           2000)) {
                found.push_back({kind.id, window, field});
            } else {
                std::cout << "[ note     ] a window of kind " << kind.id << " has no field to click into\n";
                window->close();
            }
        }
        // Clear of the list and of its sheets, which come up over it or beside it, and one at a time: each
        // shows for its trial only.
        const QRect screen = main->screen()->availableGeometry();
        main->move(screen.topLeft());
        for (const Target& target : found) {
            target.window->move(screen.right() - target.window->frameGeometry().width(), screen.top());
            target.window->hide();
        }
        return found;
    }

    // The window uppermost at a point of the screen, as the window manager stacks them.
    static QWidget* windowAt(QPoint point) {
        const std::vector<WId> order = testing::stacking();
        QWidget* top = nullptr;
        auto topAt = order.begin();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !window->frameGeometry().contains(point)) {
                continue;
            }
            const auto at = std::find(order.begin(), order.end(), window->winId());
            if (at != order.end() && (top == nullptr || at > topAt)) {
                top = window;
                topAt = at;
            }
        }
        return top;
    }

    static std::string titleAt(QPoint point) {
        const QWidget* over = windowAt(point);
        // Its name too: an alert's title is the program's, as the main window's is.
        return over != nullptr
                   ? over->windowTitle().toStdString() + " (" + over->objectName().toStdString() + ")"
                   : "no window";
    }

    // The sheet of a row on screen with the keys: opened by the member, or put up by the session and
    // then gone to by the member, past its first moment, when keys answer it.
    QDialog* bringUp(const Row& row) {
        EXPECT_TRUE(eventually([&] { return hasKeys(main); })) << keysAt();
        row.bringUp();
        QDialog* sheet = nullptr;
        EXPECT_TRUE(eventually([&] { return (sheet = row.table->sheet()) != nullptr && sheet->isVisible(); }))
            << "the sheet " << row.kind << " did not come up";
        if (sheet == nullptr) {
            return nullptr;
        }
        if (row.bySession) {
            EXPECT_TRUE(eventually([&] { return hasKeys(main); })) << keysAt();
            pressWhereFocused(QuietSheet::goToKey);
        }
        EXPECT_TRUE(eventually([&] { return hasKeys(sheet); }))
            << "the sheet " << row.kind << " has no keys; " << keysAt();
        if (row.bySession) {
            QTest::qWait(KeyboardFocus::firstMomentMs);
        }
        return sheet;
    }

    // Closes the sheet the way named, a key or a click on one of its buttons. A way that doesn't close
    // it as it opened (a button that works inside it, an action that needs what the member hasn't
    // typed yet) leaves it up: the trial is for the ways that close it.
    enum class Closing { closed, staysUp, failed };
    static Closing close(QDialog& sheet, const std::string& way) {
        QPointer<QDialog> closing = &sheet;
        const auto gone = [&](int withinMs) {
            return eventually([&] { return !closing || !closing->isVisible(); }, withinMs);
        };
        // A sheet closes as the key or the click's release arrives, or as the session answers at once.
        constexpr int closesWithinMs = 1000;
        if (way == "Return" || way == "Escape") {
            pressWhereFocused(way == "Return" ? Qt::Key_Return : Qt::Key_Escape);
            return gone(closesWithinMs) ? Closing::closed : Closing::staysUp;
        }
        QAbstractButton* found = nullptr;
        for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
            if (nameOf(*button) == way && button->isVisibleTo(&sheet) && button->isEnabled()) {
                found = button;
            }
        }
        if (found == nullptr) {
            ADD_FAILURE() << "no button " << way;
            return Closing::failed;
        }
        const QPoint at = middleOf(*found);
        if (!eventually([&] { return windowAt(at) == &sheet; })) {
            ADD_FAILURE() << "the button " << way << " is under another window: " << titleAt(at);
            return Closing::failed;
        }
        // Judged from when the click has reached the X server: on a loaded machine starting xdotool
        // alone can take longer than the sheet takes to close, and a click that lands after the sheet
        // was taken for one that stays up would land on whatever the trial put there next.
        Click click(at);
        if (!click.done()) {
            ADD_FAILURE() << "the click on " << way << " failed";
            return Closing::failed;
        }
        return gone(closesWithinMs) ? Closing::closed : Closing::staysUp;
    }

    // Takes down what a way that left the sheet up may have opened over it, and the sheet.
    void dismiss(const Row& row) {
        for (int tries = 0; tries < 5 && row.table->sheet() != nullptr; ++tries) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            } else if (QGuiApplication::focusWindow() != nullptr) {
                pressWhereFocused(Qt::Key_Escape);
            }
            eventually([&] { return row.table->sheet() == nullptr; }, 1000);
        }
        ASSERT_EQ(row.table->sheet(), nullptr) << "Escape does not take down the sheet " << row.kind;
    }

    aimtest::LoopbackOSCARServer oscar;
    std::unique_ptr<testing::OutsideMember> ann;
    std::unique_ptr<WindowRegistry> outside;
};

TEST_F(UnderWindowManagerCloseThenClick, EveryCharacterTypedAfterASheetClosesLandsInTheFieldClickedInto) {
    const std::vector<Target> into = targets();
    ASSERT_FALSE(into.empty());
    constexpr std::array delaysMs = {0, 50, 100, 200, 500, 1000};
    std::set<std::string> kindsClicked;
    std::set<int> delaysTried;
    std::vector<std::string> leftUp;
    int trial = 0;
    // A sheet's answer may have left a window without its field for now (a report that blocks Ada
    // disables her IM's): the next kind in turn that has one is clicked into.
    const auto targetOf = [&](int turn) -> const Target& {
        std::size_t at = turn % into.size();
        for (std::size_t tries = 0; tries < into.size() && !into[at].field->isEnabled(); ++tries) {
            at = (at + 1) % into.size();
        }
        return into[at];
    };
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.kind);
        QDialog* first = bringUp(row);
        ASSERT_NE(first, nullptr);
        int closedHowMany = 0;
        for (const std::string& way : waysToClose(*first)) {
            SCOPED_TRACE("closed by " + way);
            if (row.table->sheet() == nullptr) {
                ASSERT_NE(bringUp(row), nullptr);
            }
            const Target& target = targetOf(trial);
            const int delay = delaysMs[trial % delaysMs.size()];
            SCOPED_TRACE("then a click into " + target.kind + " " + std::to_string(delay) + " ms later");
            // Up beside the list, as a window the member left open there: the uppermost where the click
            // lands.
            KeyboardFocus::showQuietly(*target.window);
            ASSERT_TRUE(eventually([&] { return windowAt(middleOf(*target.field)) == target.window; }))
                << "another window is over the field: " << titleAt(middleOf(*target.field));
            ASSERT_TRUE(hasKeys(row.table->sheet())) << keysAt();
            clear(target.field);

            const Closing closing = close(*row.table->sheet(), way);
            ASSERT_NE(closing, Closing::failed);
            if (closing == Closing::staysUp) {
                leftUp.push_back(row.kind + " " + way);
                target.window->hide();
                dismiss(row);
                ASSERT_EQ(opened("main", {}), main);
                continue;
            }
            ++trial;
            ++closedHowMany;
            QTest::qWait(delay);
            // Where the field is now: a window manager may have settled the window's place meanwhile.
            Click click(middleOf(*target.field));
            ASSERT_TRUE(click.done());
            ASSERT_TRUE(eventually([&] { return hasKeys(target.window) && target.field->hasFocus(); }))
                << keysAt();
            // At a member's pace, over the moments a hand-back would take the keys.
            for (const char key : std::string("keys")) {
                typeWhereFocused(std::string_view(&key, 1));
                QTest::qWait(60);
            }
            EXPECT_EQ(textOf(target.field), "keys") << keysAt();
            kindsClicked.insert(target.kind);
            delaysTried.insert(delay);
            target.window->hide();
            ASSERT_EQ(opened("main", {}), main);
        }
        EXPECT_GE(closedHowMany, 1) << "no way closes the sheet";
    }
    EXPECT_EQ(kindsClicked.size(), into.size());
    EXPECT_EQ(delaysTried.size(), delaysMs.size());
    std::cout << "[ note     ] " << trial << " sheets closed and clicked away from, into " << into.size()
              << " kinds of window; ways that leave a sheet up as it opens:";
    for (const std::string& way : leftUp) {
        std::cout << " " << way << ";";
    }
    std::cout << "\n";
}

// Every row again, each closed six times, the ways to close it taken in turn, then left for another
// program: its field clicked into at each moment a hand-back could strike, up to the three seconds the
// window manager is given to settle a sheet's going, and typed into through the X server. Every
// character lands there, and the desktop still has that program active after.
TEST_F(UnderWindowManagerCloseThenClick, EveryCharacterTypedInAnotherProgramAfterASheetClosesLandsThere) {
    const QRect screen = main->screen()->availableGeometry();
    main->move(screen.topLeft());
    testing::AnotherProgram other(screen.bottomRight() - QPoint(420, 120));
    ASSERT_TRUE(other.started());
    constexpr std::array delaysMs = {0, 100, 500, 1000, 2000, 2900};
    std::string typed;
    std::size_t turn = 0;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.kind);
        std::vector<std::string> ways;
        for (const int delay : delaysMs) {
            SCOPED_TRACE("clicked away from " + std::to_string(delay) + " ms after it closed");
            // What the last answer opened (a group chat, a conversation) would cover the next sheet.
            for (WindowRegistry* registry : {windows.get(), outside.get()}) {
                for (QWidget* window : registry->windows()) {
                    if (window != main) {
                        window->close();
                    }
                }
            }
            ASSERT_TRUE(testing::activateFromTheTaskbar(*main));
            ASSERT_TRUE(eventually([&] { return hasKeys(main); })) << keysAt();
            ASSERT_TRUE(other.lostKeys());
            // Raised, too, before its sheet comes up over it.
            settle();
            QDialog* sheet = bringUp(row);
            ASSERT_NE(sheet, nullptr);
            if (ways.empty()) {
                ways = waysToClose(*sheet);
            }
            const std::string way = ways[turn++ % ways.size()];
            SCOPED_TRACE("closed by " + way);
            const Closing closing = close(*sheet, way);
            ASSERT_NE(closing, Closing::failed);
            if (closing == Closing::staysUp) {
                // Escape closes what that way left up: the close this trial follows.
                dismiss(row);
            }
            QTest::qWait(delay);
            ASSERT_TRUE(other.click());
            ASSERT_TRUE(other.hasKeys()) << keysAt();
            testing::XTyping keys("keys", 100);
            ASSERT_TRUE(keys.done());
            typed += "keys";
            EXPECT_TRUE(eventually([&] { return other.text() == typed; }, 3000))
                << "the other program has " << other.text() << "; " << keysAt();
            settle();
            EXPECT_TRUE(other.activeOnDesktop()) << keysAt();
            typed = other.text();
        }
    }
}

} // namespace
} // namespace velmorin
