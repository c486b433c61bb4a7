// Sheets the session put up while the member typed in another program, under a real window manager:
// two wait on the main window, the member comes back by one ordinary means or another (a click in the
// sheet, a click on its title, the taskbar to its window, a click in the window under it; from the window
// itself, the go-to key), and each in turn takes the keys typed in its field and closes on Escape, the next
// coming up quietly, over its window and marked.
// Another program's field is the oracle of where the keys went while the member was there.
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/sweep_fixture.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTreeView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {
namespace {

using testing::eventually;
using testing::hasKeys;
using testing::settle;
using testing::textOf;

bool clickThroughXAt(const QPoint& at) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

// The height of the window manager's frame above a window, as the window manager wrote it on the window:
// Qt's own reading of the frame is taken once and can miss a frame added after it.
int titleHeightOf(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) {
        return 0;
    }
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extents = QString::fromUtf8(xprop.readAllStandardOutput()).section(u'=', 1).split(u',');
    return extents.size() == 4 ? extents[2].trimmed().toInt() : 0;
}

// On the window manager's title bar, where the member raises or drags a window: Qt sees no click.
bool clickTitleBar(const QWidget& window) {
    // A window just shown is framed by the window manager a moment later.
    int titleHeight = 0;
    if (!eventually(
            [&] { return testing::onScreen(&window) && (titleHeight = titleHeightOf(window)) > 0; })) {
        return false;
    }
    const QRect inside = window.geometry();
    return clickThroughXAt({inside.left() + inside.width() / 3, inside.top() - titleHeight / 2});
}

// The way back to a waiting sheet. Going to its window is going to it; from its window, when the
// member is already there, its go-to key is (toItsWindow).
struct GoingTo {
    const char* how;
    std::function<void(QWidget& main, QWidget& sheet)> go;
    bool toItsWindow = false;
};

std::vector<GoingTo> waysBack() {
    return {
        // In its margin, clear of its buttons and fields.
        {"a click in it",
         [](QWidget&, QWidget& sheet) { ASSERT_TRUE(clickThroughXAt(sheet.mapToGlobal(QPoint(6, 6)))); }},
        {"a click on its title", [](QWidget&, QWidget& sheet) { ASSERT_TRUE(clickTitleBar(sheet)); }},
        {"the taskbar to its window",
         [](QWidget& main, QWidget&) { ASSERT_TRUE(testing::activateFromTheTaskbar(main)); }, true},
        {"a click in the window under it",
         [](QWidget& main, QWidget&) {
             QTreeView* tree = main.findChild<QTreeView*>();
             ASSERT_NE(tree, nullptr);
             ASSERT_TRUE(testing::clickThroughX(*tree));
         },
         true},
    };
}

class UnderWindowManagerWaitingWhileAway : public testing::UnderWindowManagerSheets {
protected:
    void SetUp() override {
        UnderWindowManagerSheets::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const QRect screen = main->screen()->availableGeometry();
        other_ = std::make_unique<testing::AnotherProgram>(screen.bottomRight() - QPoint(420, 120));
        ASSERT_TRUE(other_->started());
    }

    void TearDown() override {
        other_.reset();
        UnderWindowManagerSheets::TearDown();
    }

    // The sheet on screen over the main window that waits for the member.
    QDialog* waitingSheet() const {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog != nullptr && dialog->isVisible() && dialog->parentWidget() != nullptr &&
                dialog->parentWidget()->window() == main && QuietSheet::waitsForMember(*dialog)) {
                return dialog;
            }
        }
        return nullptr;
    }

    // The member is in the other program, typing there as the first sheet and then the second arrive.
    void awayWhile(const std::function<void()>& first, const std::function<void()>& second) {
        ASSERT_TRUE(other_->click());
        ASSERT_TRUE(other_->hasKeys());
        typedAway_ += "ab";
        testing::XTyping typing("ab", 150);
        first();
        ASSERT_TRUE(eventually([&] { return waitingSheet() != nullptr; }, 5000)) << keysAt();
        second();
        ASSERT_TRUE(typing.done());
        settle();
        EXPECT_TRUE(eventually([&] { return other_->text() == typedAway_; }))
            << "the keys left the other program: it has " << other_->text();
    }

    // The next waiting sheet comes up quietly; the member goes to it, types in its field, and Escape
    // closes it. What the other program holds stays as typed there.
    void goToTypeAndEscape(const GoingTo& way) {
        QPointer<QDialog> sheet;
        ASSERT_TRUE(eventually([&] { return (sheet = waitingSheet()) != nullptr; }, 5000))
            << "no sheet came up waiting; " << keysAt();
        SCOPED_TRACE(sheet->objectName().toStdString());
        settle();
        EXPECT_FALSE(hasKeys(sheet)) << "it came up with the keys";
        // Over its window, and marked, until the member goes to it.
        EXPECT_TRUE(eventually([&] { return testing::stackedAbove(sheet, main); })) << "under its window";
        EXPECT_TRUE(eventually([&] { return testing::marked(sheet); })) << "no attention mark";
        const bool inItsWindow = hasKeys(main);
        way.go(*main, *sheet);
        if (way.toItsWindow && inItsWindow) {
            // Already in its window, the member goes on to it with its go-to key.
            settle();
            ASSERT_TRUE(hasKeys(main)) << keysAt();
            ASSERT_TRUE(testing::pressThroughX(QStringLiteral("F6")));
        }
        ASSERT_TRUE(eventually([&] { return hasKeys(sheet); })) << "the keys never reached it; " << keysAt();
        QWidget* field = sheet->focusWidget();
        if (field != nullptr && KeyboardFocus::isTypingField(*field)) {
            const std::string before = textOf(field);
            testing::XTyping typed("x");
            ASSERT_TRUE(typed.done());
            EXPECT_TRUE(eventually([&] { return textOf(field) != before; })) << "typed keys went nowhere";
        }
        // Gone to, it answers the first Escape at once, however the member came.
        ASSERT_TRUE(testing::pressThroughX(QStringLiteral("Escape")));
        EXPECT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }))
            << "Escape didn't close it";
        if (sheet && sheet->isVisible()) {
            sheet->reject();
        }
        EXPECT_EQ(other_->text(), typedAway_) << "keys meant for the sheet reached the other program";
    }

    // A sheet comes up while the member is in the other program; they reach it by the window manager
    // alone (Alt+Tab, the taskbar) and close it with Escape: the keys are the main window's after.
    void escapeASheetReachedByTheTaskbar() {
        awayWhile([this] { handOver("file:///nowhere/Missing.velskin"); }, [] {});
        QPointer<QDialog> sheet = waitingSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(testing::activateFromTheTaskbar(*sheet));
        ASSERT_TRUE(eventually([&] { return hasKeys(sheet); })) << keysAt();
        ASSERT_TRUE(testing::pressThroughX(QStringLiteral("Escape")));
        ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }))
            << "Escape didn't close it";
        EXPECT_TRUE(eventually([&] { return hasKeys(main); })) << keysAt();
        settle();
    }

    // Nothing left waiting, the keys back in the list, for the next case.
    void leaveNothingWaiting() {
        grace->buddyList().setBuddyRequests({});
        for (int left = 0; left < 3 && waitingSheet() != nullptr; ++left) {
            waitingSheet()->reject();
            QTest::qWait(KeyboardFocus::typingPauseMs);
        }
        ASSERT_TRUE(testing::activateFromTheTaskbar(*main));
        ASSERT_TRUE(eventually([&] { return hasKeys(main); }));
        QTest::qWait(KeyboardFocus::typingPauseMs);
    }

    void buddyRequest() {
        server.send("Grace", server::BuddyRequests{.list = {{.name = "Linus", .number = 7}}});
    }

    std::unique_ptr<testing::AnotherProgram> other_;
    std::string typedAway_;
};

TEST_F(UnderWindowManagerWaitingWhileAway, ABuddyRequestAndTheAddLinkBehindItTakeKeysAndEscapeWhenGoneTo) {
    for (const GoingTo& way : waysBack()) {
        SCOPED_TRACE(way.how);
        const size_t answered = server.receivedOf<client::AnswerBuddyRequest>().size();
        awayWhile([this] { buddyRequest(); }, [this] { handOver("velmorin://add/Moss"); });
        goToTypeAndEscape(way);
        EXPECT_TRUE(eventually([&] {
            return server.receivedOf<client::AnswerBuddyRequest>().size() == answered + 1;
        })) << "Escape didn't deny it";
        goToTypeAndEscape(way);
        leaveNothingWaiting();
    }
}

// Every row the session puts up on the main window and the buddy list, and every alert that comes up
// quietly, each with an add link waiting behind it (a buddy request behind an add link), the ways back
// taken in turn.
TEST_F(UnderWindowManagerWaitingWhileAway, EveryQuietSheetTakesKeysAndEscapeWhenGoneToAndSoDoesTheNext) {
    struct Arriving {
        std::string kind;
        std::function<void()> arrive;
    };
    std::vector<Arriving> sheets;
    const auto table = arrivals();
    for (const SessionSheet& row : sessionSheets(table)) {
        sheets.push_back({row.kind, row.arrival->arrive});
    }
    // What a handed package file says, quietly.
    sheets.push_back({"skin alert", [this] { handOver("file:///nowhere/Missing.velskin"); }});
    sheets.push_back({"sound-pack alert", [this] { handOver("file:///nowhere/Missing.velsounds"); }});
    // The trust question comes during a sign-on over TLS; its sheet is put up as its row puts it up.
    sheets.push_back({"trust", [this] {
                          auto* sheet = new TrustSheet(
                              TrustPrompt("127.0.0.1:5190", "AB:CD", std::nullopt, [](bool) {}), main);
                          sheet->setAttribute(Qt::WA_DeleteOnClose);
                          KeyboardFocus::present(*sheet, WindowOpening::bySession);
                      }});
    const std::vector<GoingTo> ways = waysBack();
    for (size_t at = 0; at < sheets.size(); ++at) {
        const Arriving& first = sheets[at];
        SCOPED_TRACE(first.kind);
        const auto behind = first.kind == "handedAdd" ? std::function<void()>([this] { buddyRequest(); })
                                                      : [this] { handOver("velmorin://add/Moss"); };
        awayWhile(first.arrive, behind);
        goToTypeAndEscape(ways[at % ways.size()]);
        goToTypeAndEscape(ways[(at + 1) % ways.size()]);
        leaveNothingWaiting();
    }
}

// What is handed to one window comes up in the order handed, each after the one before it is answered,
// however the ticks of those waiting fall: packages that can't be installed and an add link, handed
// while the member is in the other program. Each alert says in the app's words which file it couldn't
// read, by its name alone.
TEST_F(UnderWindowManagerWaitingWhileAway, WhatIsHandedToAWindowComesUpInTheOrderHanded) {
    struct Handed {
        const char* link;
        const char* sheet;
        const char* file;
    };
    const Handed handed[] = {
        {"file:///nowhere/First.velskin", "skinInstalled", "First.velskin"},
        {"velmorin://add/Moss", "addBuddySheet", nullptr},
        {"file:///nowhere/Third.velsounds", "soundPackInstalled", "Third.velsounds"},
        {"file:///nowhere/Fourth.velskin", "skinInstalled", "Fourth.velskin"},
        {"file:///nowhere/Fifth.velsounds", "soundPackInstalled", "Fifth.velsounds"},
    };
    ASSERT_TRUE(other_->click());
    ASSERT_TRUE(other_->hasKeys());
    for (const Handed& each : handed) {
        handOver(each.link);
        // Spread over a waiting sheet's tick, as things arrive at a member's desktop.
        QTest::qWait(40);
    }
    for (const Handed& each : handed) {
        SCOPED_TRACE(each.link);
        QPointer<QDialog> sheet;
        ASSERT_TRUE(eventually([&] { return (sheet = waitingSheet()) != nullptr; }, 5000)) << keysAt();
        EXPECT_EQ(sheet->objectName().toStdString(), each.sheet);
        if (const auto* alert = qobject_cast<QMessageBox*>(sheet.data()); alert != nullptr && each.file) {
            const std::string said = alert->informativeText().toStdString();
            EXPECT_NE(said.find(each.file), std::string::npos) << said;
            EXPECT_EQ(said.find("nowhere"), std::string::npos) << said;
            EXPECT_EQ(said.find("filesystem"), std::string::npos) << said;
        }
        sheet->reject();
        ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    }
}

// The member comes to a waiting sheet from the other program by the window manager alone (Alt+Tab, the
// taskbar) and closes it with Escape: the keys go to the window under it, never back to the program the
// window manager would fall back to, and what the member types next lands there.
TEST_F(UnderWindowManagerWaitingWhileAway, ASheetReachedFromAnotherProgramClosesOntoItsWindow) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(escapeASheetReachedByTheTaskbar());
        testing::XTyping typed("q");
        ASSERT_TRUE(typed.done());
        settle();
        EXPECT_EQ(other_->text(), typedAway_) << "the keys went back to the other program";
        EXPECT_TRUE(hasKeys(main)) << keysAt();
        leaveNothingWaiting();
    }
}

// The member used another window of ours, then another program, then came to the sheet: it closes onto
// its own window, not the one used before the member left, where the typing after would open an IM.
TEST_F(UnderWindowManagerWaitingWhileAway, ASheetReachedFromAnotherProgramIgnoresTheWindowUsedBefore) {
    QPointer<QWidget> toAda = windows->open("im", std::string("ada"));
    ASSERT_NE(toAda, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // From the taskbar: the other program's window may lie over it by now.
        ASSERT_TRUE(eventually([&] { return testing::onScreen(toAda); }));
        ASSERT_TRUE(testing::activateFromTheTaskbar(*toAda));
        ASSERT_TRUE(eventually([&] { return hasKeys(toAda); })) << keysAt();
        ASSERT_NO_FATAL_FAILURE(escapeASheetReachedByTheTaskbar());
        EXPECT_FALSE(hasKeys(toAda)) << keysAt();
        EXPECT_EQ(other_->text(), typedAway_) << "the keys went back to the other program";
        leaveNothingWaiting();
    }
}

// Signed off, the member is in the other program as the trust question comes up beside the sign-on
// form. Their click in the form's name field goes to the question: Return answers it at once, and no
// key stays on the form it holds up.
TEST_F(UnderWindowManagerWaitingWhileAway, AClickOnTheSignOnFormGoesToTheTrustQuestionWaitingBesideIt) {
    grace->signOff();
    QLineEdit* name = nullptr;
    ASSERT_TRUE(eventually([&] { return (name = main->findChild<QLineEdit*>("name")) != nullptr; }));
    std::optional<bool> answered;
    awayWhile(
        [&] {
            auto* sheet = new TrustSheet(
                TrustPrompt("127.0.0.1:5190", "AB:CD", std::nullopt, [&](bool trust) { answered = trust; }),
                main);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            KeyboardFocus::present(*sheet, WindowOpening::bySession);
        },
        [] {});
    QPointer<QDialog> sheet = waitingSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testing::clickThroughX(*name));
    ASSERT_TRUE(eventually([&] { return hasKeys(sheet); })) << "the click left the keys; " << keysAt();
    EXPECT_FALSE(name->hasFocus());
    ASSERT_TRUE(testing::pressThroughX(QStringLiteral("Return")));
    ASSERT_TRUE(eventually([&] { return answered.has_value(); })) << "Return answered nothing";
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(eventually([&] { return hasKeys(main); })) << keysAt();
    EXPECT_EQ(other_->text(), typedAway_);
}

} // namespace
} // namespace velmorin
