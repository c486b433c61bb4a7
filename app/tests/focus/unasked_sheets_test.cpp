// What the member didn't open never answers to their keys, under a real window manager: a challenge, a
// device approval, a buddy request, a group-chat invitation or a prop offer arriving while the member
// types in an IM, in the buddy list or in a sheet of their own waits for them, and when it shows, no key
// answers it until the member goes to it, and then the first one does. A sheet that closes gives
// the keys back to its window and field; a room renamed by the server stays in its window.
#include "app/buddylist/buddy_list_command.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/rooms/room_window.hpp"
#include "app/rooms/scene_geometry.hpp"
#include "app/rooms/scene_view.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace velmorin {
namespace {

using testing::draftOf;
using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::shown;
using testing::typeSteadily;
using testing::typeWhereFocused;

QWidget* visibleWindow(const QString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

class UnderWindowManagerUnasked : public testing::UnderWindowManager {
protected:
    // Something the session puts in front of the member: how it arrives, the sheet it shows (none for
    // what waits in the list), whether the member's answer reached anyone, and how it goes again.
    struct Arrival {
        const char* what;
        std::function<void()> arrive;
        QString sheet;
        std::function<bool()> answered;
        std::function<void()> withdraw;
    };

    std::vector<Arrival> arrivals() {
        const int64_t later = testing::tenMinutesAhead();
        return {
            {"a challenge",
             [this, later] {
                 server.send("Grace", server::Challenged{.id = "c1",
                                                         .from = "Linus",
                                                         .app = "chess",
                                                         .game = "blitz",
                                                         .gameName = "Blitz",
                                                         .expiresAt = later});
             },
             "challengeSheet", [this] { return !server.receivedOf<client::AnswerChallenge>().empty(); },
             [this] { grace->apps().setChallengeInvites({}); }},
            {"a device approval", [this] { grace->encryption().offerDevice("k1", "Phone"); }, "approveDevice",
             [this] { return grace->encryption().devicesToApprove().empty(); },
             [this] { grace->encryption().setDevicesToApprove({}); }},
            {"a buddy request",
             [this] {
                 server.send("Grace", server::BuddyRequests{.list = {{.name = "Linus", .number = 7}}});
             },
             "buddyRequestSheet", [this] { return !server.receivedOf<client::AnswerBuddyRequest>().empty(); },
             [this] { grace->buddyList().setBuddyRequests({}); }},
            {"a group-chat invitation",
             [this] { linus->groupChats().createGroupChat("Engines", {"Grace"}); },
             {},
             [this] { return !grace->groupChats().groupChats().empty(); },
             [] {}},
        };
    }

    // Grace where she types: the tree of her buddy list, an IM's compose field, or a sheet of her own.
    enum class Place { list, im, sheet };

    void renamedOntoAnEndedRoom(const std::function<void()>& end, const QString& reason);

    QLineEdit* statusField() const {
        return list().sheet() != nullptr ? list().sheet()->findChild<QLineEdit*>("statusText") : nullptr;
    }
};

TEST_F(UnderWindowManagerUnasked, WhatArrivesWhileTheMemberTypesWaitsAndNoKeyOfTheirsAnswersIt) {
    for (const Place place : {Place::im, Place::sheet, Place::list}) {
        for (const Arrival& arrival : arrivals()) {
            SCOPED_TRACE(std::string(arrival.what) + (place == Place::im      ? " over an IM"
                                                      : place == Place::sheet ? " over an open sheet"
                                                                              : " over the buddy list"));
            QWidget* toAda = nullptr;
            switch (place) {
            case Place::im:
                toAda = opened("im", "ada");
                break;
            case Place::sheet:
                ASSERT_EQ(opened("main", {}), main);
                list().perform(Command::ShowSheet{Command::Sheet::customStatus});
                ASSERT_TRUE(eventually(
                    [&] { return list().sheet() != nullptr && list().sheet()->isActiveWindow(); }));
                break;
            case Place::list:
                // The list has the keys, as the last sheet closing left them.
                ASSERT_EQ(opened("main", {}), main);
                EXPECT_TRUE(list().tree().hasFocus());
                break;
            }
            typeSteadily("abc ");
            arrival.arrive();
            // Spaces and letters keep coming while it arrives, and for a while after.
            typeSteadily("def ghi jkl mno ");
            EXPECT_FALSE(arrival.answered());
            EXPECT_EQ(visibleWindow(arrival.sheet), nullptr) << "it came up while the member typed";
            switch (place) {
            case Place::im:
                EXPECT_EQ(draftOf(toAda), "abc def ghi jkl mno ");
                EXPECT_TRUE(hasKeys(toAda));
                break;
            case Place::sheet:
                ASSERT_NE(statusField(), nullptr);
                EXPECT_EQ(statusField()->text(), "abc def ghi jkl mno ");
                // Closing her sheet gives the keys back to the list; what waited comes up after a pause.
                pressWhereFocused(Qt::Key_Escape);
                ASSERT_TRUE(eventually([&] { return hasKeys(main) && list().tree().hasFocus(); }));
                break;
            case Place::list:
                EXPECT_TRUE(hasKeys(main));
                EXPECT_TRUE(list().tree().hasFocus());
                break;
            }
            if (!arrival.sheet.isEmpty()) {
                QWidget* sheet = nullptr;
                ASSERT_TRUE(eventually([&] { return (sheet = visibleWindow(arrival.sheet)) != nullptr; }));
                // It comes up quietly: the keys stay where they were.
                settle();
                if (place == Place::im) {
                    typeWhereFocused("!");
                    EXPECT_EQ(draftOf(toAda), "abc def ghi jkl mno !");
                } else {
                    EXPECT_TRUE(hasKeys(main));
                    // Going to it, the member finds it has the keys.
                    pressWhereFocused(QuietSheet::goToKey);
                    ASSERT_TRUE(eventually([&] { return hasKeys(sheet); }));
                }
            }
            EXPECT_FALSE(arrival.answered());
            arrival.withdraw();
            ASSERT_TRUE(eventually([&] { return visibleWindow(arrival.sheet) == nullptr; }));
            if (toAda != nullptr) {
                toAda->close();
            }
            // The next one arrives after a pause.
            QTest::qWait(KeyboardFocus::typingPauseMs);
        }
    }
}

// The buttons of a sheet that answer Return.
bool hasDefaultButton(QWidget* sheet) {
    const auto buttons = sheet->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const QPushButton* button) { return button->isDefault(); });
}

TEST_F(UnderWindowManagerUnasked, WhatArrivesWhileTheMemberIsIdleComesUpQuietlyAndTheListStaysTheirs) {
    QTreeView& tree = list().tree();
    for (const Arrival& arrival : arrivals()) {
        if (arrival.sheet.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(arrival.what);
        ASSERT_EQ(opened("main", {}), main);
        ASSERT_TRUE(eventually([&] { return tree.hasFocus(); }));
        // The member is not typing when it arrives.
        QTest::qWait(KeyboardFocus::typingPauseMs);
        arrival.arrive();
        QWidget* sheet = nullptr;
        ASSERT_TRUE(eventually([&] { return (sheet = visibleWindow(arrival.sheet)) != nullptr; }));
        // After its first moment, it still has neither the keys nor a button that answers Return.
        QTest::qWait(KeyboardFocus::firstMomentMs);
        settle();
        EXPECT_TRUE(hasKeys(main));
        EXPECT_FALSE(hasDefaultButton(sheet));
        pressWhereFocused(Qt::Key_Space);
        pressWhereFocused(Qt::Key_Return);
        settleWithServer();
        EXPECT_FALSE(arrival.answered());
        EXPECT_TRUE(shown(sheet));
        // The list under it answers the keys: the first arrow chooses Ada, Return opens her window.
        if (tree.currentIndex().data().toString() != "Ada") {
            pressWhereFocused(Qt::Key_Down);
        }
        EXPECT_EQ(tree.currentIndex().data().toString(), "Ada");
        pressWhereFocused(Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return hasKeys(windows->find("im", "ada")); }));
        EXPECT_FALSE(arrival.answered());
        windows->find("im", "ada")->close();
        ASSERT_EQ(opened("main", {}), main);

        // The member goes to it: it has the keys and its default button. When it goes, the keys are
        // back in the list.
        pressWhereFocused(QuietSheet::goToKey);
        ASSERT_TRUE(eventually([&] { return hasKeys(sheet); }));
        EXPECT_TRUE(hasDefaultButton(sheet));
        arrival.withdraw();
        ASSERT_TRUE(eventually([&] { return visibleWindow(arrival.sheet) == nullptr; }));
        EXPECT_TRUE(eventually([&] { return hasKeys(main) && tree.hasFocus(); }));
    }

    // A click in a challenge is going to it too: Return accepts it at once.
    server.send("Grace", server::Challenged{.id = "c9",
                                            .from = "Linus",
                                            .app = "chess",
                                            .game = "blitz",
                                            .gameName = "Blitz",
                                            .expiresAt = testing::tenMinutesAhead()});
    QWidget* challenge = nullptr;
    ASSERT_TRUE(eventually([&] { return (challenge = visibleWindow("challengeSheet")) != nullptr; }));
    settle();
    ASSERT_TRUE(hasKeys(main));
    QTest::mouseClick(challenge, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(eventually([&] { return hasKeys(challenge); }));
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AnswerChallenge>().empty(); }));
    EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().front().accept);
}

// A challenge waiting at sign-off is still there after signing on again, and comes up quietly: the new
// list has the keys with its first buddy current, and one Return opens her window.
TEST_F(UnderWindowManagerUnasked, AChallengeWaitingAtSignOffComesUpQuietlyAfterSigningOn) {
    server.send("Grace", server::Challenged{.id = "c5",
                                            .from = "Linus",
                                            .app = "chess",
                                            .game = "blitz",
                                            .gameName = "Blitz",
                                            .expiresAt = testing::tenMinutesAhead()});
    ASSERT_TRUE(eventually([&] { return visibleWindow("challengeSheet") != nullptr; }));
    settle();
    // The list under the quiet sheet is the member's: its power button signs off.
    auto* power = main->findChild<QWidget*>("signOff");
    ASSERT_NE(power, nullptr);
    QTest::mouseClick(power, Qt::LeftButton, {}, power->rect().center());
    ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
    EXPECT_FALSE(grace->apps().challengeInvites().empty());

    signOn(grace, "Grace", "hopper");
    ASSERT_TRUE(eventually([&] {
        auto* shownList = main->findChild<BuddyListWindow*>();
        return shownList != nullptr && shownList->model().rowIndex("ada").isValid();
    }));
    QWidget* challenge = nullptr;
    ASSERT_TRUE(eventually([&] { return (challenge = visibleWindow("challengeSheet")) != nullptr; }));
    QTest::qWait(KeyboardFocus::firstMomentMs);
    QTreeView& tree = list().tree();
    EXPECT_TRUE(hasKeys(main));
    EXPECT_TRUE(tree.hasFocus());
    EXPECT_EQ(tree.currentIndex().data().toString(), "Ada");
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return hasKeys(windows->find("im", "ada")); }));
    EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().empty());
    EXPECT_TRUE(shown(challenge));
}

TEST_F(UnderWindowManagerUnasked, ALiveChallengeShowsAtOnceOverOneThatRanOut) {
    const int64_t ranOut = QDateTime::currentMSecsSinceEpoch() - 5'000;
    server.send("Grace", server::Challenged{.id = "c6",
                                            .from = "Linus",
                                            .app = "chess",
                                            .game = "blitz",
                                            .gameName = "Blitz",
                                            .expiresAt = ranOut});
    QWidget* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = visibleWindow("challengeSheet")) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>("challengeCountdown")->text(), "Time's up");
    settle();

    server.send("Grace", server::Challenged{.id = "ch-x1",
                                            .from = "Linus",
                                            .app = "chess",
                                            .game = "blitz",
                                            .gameName = "Blitz",
                                            .expiresAt = testing::tenMinutesAhead(),
                                            .rated = true});
    ChallengeSheet* live = nullptr;
    ASSERT_TRUE(eventually([&] {
        live = qobject_cast<ChallengeSheet*>(visibleWindow("challengeSheet"));
        return live != nullptr && live->invite().id == "ch-x1";
    }));
    EXPECT_NE(live->countdownLine().text(), "Time's up");
    // It came up as quietly as the first: the list keeps the keys, and nothing was answered.
    QTest::qWait(KeyboardFocus::firstMomentMs);
    EXPECT_TRUE(hasKeys(main));
    EXPECT_TRUE(list().tree().hasFocus());
    EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().empty());
    // The one that ran out went with the live arrival, unanswered: it doesn't come back after it.
    ASSERT_EQ(grace->apps().challengeInvites().size(), 1U);
    EXPECT_EQ(grace->apps().challengeInvites().front().id, "ch-x1");
}

// Two challenges wait over a sign-off, the older running out soon: whether it runs out while signed off
// or after signing on again, the sheet shows the one still running.
TEST_F(UnderWindowManagerUnasked, AfterSigningOffAndOnTheLiveChallengeShowsNotOneThatRanOut) {
    for (const bool runsOutSignedOff : {true, false}) {
        SCOPED_TRACE(runsOutSignedOff ? "it runs out while signed off" : "it runs out after signing on");
        const std::string soon = runsOutSignedOff ? "soon1" : "soon2";
        const std::string later = runsOutSignedOff ? "later1" : "later2";
        const int64_t runsOut = QDateTime::currentMSecsSinceEpoch() + 2'500;
        server.send("Grace", server::Challenged{.id = soon,
                                                .from = "Linus",
                                                .app = "chess",
                                                .game = "blitz",
                                                .gameName = "Blitz",
                                                .expiresAt = runsOut});
        server.send("Grace", server::Challenged{.id = later,
                                                .from = "Linus",
                                                .app = "chess",
                                                .game = "blitz",
                                                .gameName = "Blitz",
                                                .expiresAt = testing::tenMinutesAhead()});
        ASSERT_TRUE(eventually([&] {
            auto* sheet = qobject_cast<ChallengeSheet*>(visibleWindow("challengeSheet"));
            return sheet != nullptr && sheet->invite().id == soon;
        }));
        // Both are the session's before it signs off: a line still being read is the old session's.
        ASSERT_TRUE(eventually([&] { return grace->apps().challengeInvites().size() == 2U; }));
        grace->signOff();
        ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
        if (runsOutSignedOff) {
            QTest::qWait(static_cast<int>(runsOut - QDateTime::currentMSecsSinceEpoch()) + 200);
        }
        signOn(grace, "Grace", "hopper");
        ASSERT_TRUE(eventually([&] { return main->findChild<BuddyListWindow*>() != nullptr; }));
        if (!runsOutSignedOff) {
            QTest::qWait(static_cast<int>(runsOut - QDateTime::currentMSecsSinceEpoch()) + 200);
        }
        ChallengeSheet* live = nullptr;
        ASSERT_TRUE(eventually([&] {
            live = qobject_cast<ChallengeSheet*>(visibleWindow("challengeSheet"));
            return live != nullptr && live->invite().id == later;
        })) << "shown: "
            << (live != nullptr ? live->invite().id : "none");
        // It stays the one shown, and no other sheet of a challenge is up beside it.
        QTest::qWait(KeyboardFocus::firstMomentMs);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* other = qobject_cast<ChallengeSheet*>(window); other != nullptr && other->isVisible()) {
                EXPECT_EQ(other->invite().id, later);
            }
        }
        EXPECT_NE(live->countdownLine().text(), "Time's up");
        EXPECT_TRUE(hasKeys(main));
        EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().empty());
        grace->apps().setChallengeInvites({});
        ASSERT_TRUE(eventually([&] { return visibleWindow("challengeSheet") == nullptr; }));
    }
}

TEST_F(UnderWindowManagerUnasked, ASpaceTypedIntoAFieldOfTheSessionsSheetAtOnceIsText) {
    // The interests a newcomer is asked for: typed into as soon as the member goes to the sheet, its
    // spaces are kept.
    grace->account().setFirstSignOnInterests(Interests{});
    QWidget* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = visibleWindow("interestsSheet")) != nullptr; }));
    settle();
    ASSERT_TRUE(hasKeys(main));
    pressWhereFocused(QuietSheet::goToKey);
    ASSERT_TRUE(eventually([&] { return hasKeys(sheet); }));
    typeWhereFocused("board games");
    auto* own = sheet->findChild<QLineEdit*>("own");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text().toStdString(), "board games");
    EXPECT_TRUE(shown(sheet));
    EXPECT_TRUE(grace->account().firstSignOnInterests().has_value());
}

TEST_F(UnderWindowManagerUnasked, EscapeClosesTheInterestsSheetAtOnceOnceTheMemberWentToIt) {
    // The member goes to it by F6 from the list, or by a click in its field; the first Escape counts.
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "clicked" : "F6");
        grace->account().setFirstSignOnInterests(Interests{"chess"});
        QWidget* sheet = nullptr;
        ASSERT_TRUE(eventually([&] { return (sheet = visibleWindow("interestsSheet")) != nullptr; }));
        settle();
        if (byClick) {
            auto* own = sheet->findChild<QLineEdit*>("own");
            QTest::mouseClick(own, Qt::LeftButton, {}, own->rect().center());
        } else {
            pressWhereFocused(QuietSheet::goToKey);
        }
        ASSERT_TRUE(eventually([&] { return hasKeys(sheet); }));
        pressWhereFocused(Qt::Key_Escape);
        ASSERT_TRUE(eventually([&] { return visibleWindow("interestsSheet") == nullptr; }));
        EXPECT_EQ(grace->account().firstSignOnInterests(), std::nullopt);
        EXPECT_TRUE(eventually([&] { return hasKeys(main); }));
        QTest::qWait(KeyboardFocus::typingPauseMs);
    }
}

TEST_F(UnderWindowManagerUnasked, SheetsClosingWithEscapeOrReturnGiveTheKeysBackToTheirWindow) {
    // A prop offer waits beside its room, and a stranger's IM comes up quietly: when the member's sheets
    // close, neither of them is where the keys go.
    grace->rooms().join("Den");
    ada->rooms().join("Den");
    auto* room = opened("room", "den")->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    ada->rooms().offerProp("\U0001F388", std::nullopt, "Grace", "Den");
    ASSERT_EQ(opened("main", {}), main);
    ASSERT_TRUE(eventually([&] { return room->offerAlert() != nullptr && room->offerAlert()->isVisible(); }));

    list().perform(Command::ShowSheet{Command::Sheet::away});
    ASSERT_TRUE(eventually([&] { return list().sheet() != nullptr && hasKeys(list().sheet()); }));
    typeSteadily("x");
    const int64_t later = testing::tenMinutesAhead();
    server.send("Grace", server::Challenged{.id = "c2",
                                            .from = "Linus",
                                            .app = "chess",
                                            .game = "blitz",
                                            .gameName = "Blitz",
                                            .expiresAt = later});
    linus->conversations().sendIM("Grace", "psst", {});
    ASSERT_TRUE(eventually([&] { return shown(windows->find("im", "linus")); }));
    ASSERT_TRUE(eventually([&] { return !grace->apps().challengeInvites().empty(); }));
    settle();
    // Return out of the member's sheet: the keys are back in the list.
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return hasKeys(main) && list().tree().hasFocus(); }));
    EXPECT_TRUE(eventually([&] { return grace->account().myAwayMessage().value_or("") == "x"; }));

    // The challenge comes up quietly when the member has paused; gone to, Escape after its first moment
    // declines it, and the keys are back in the list again.
    QWidget* challenge = nullptr;
    ASSERT_TRUE(eventually([&] { return (challenge = visibleWindow("challengeSheet")) != nullptr; }));
    settle();
    ASSERT_TRUE(hasKeys(main));
    pressWhereFocused(QuietSheet::goToKey);
    ASSERT_TRUE(eventually([&] { return hasKeys(challenge); }));
    QTest::qWait(KeyboardFocus::firstMomentMs);
    pressWhereFocused(Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AnswerChallenge>().empty(); }));
    EXPECT_FALSE(server.receivedOf<client::AnswerChallenge>().front().accept);
    ASSERT_TRUE(eventually([&] { return hasKeys(main) && list().tree().hasFocus(); }));
    settle();
    typeWhereFocused("hi");
    pressWhereFocused(Qt::Key_Down);
    EXPECT_TRUE(hasKeys(main));
    EXPECT_TRUE(grace->rooms().myProps().empty()) << "the balloon was accepted";
    EXPECT_EQ(draftOf(windows->find("im", "linus")), "");
}

// Back in the list and straight on to the sheet waiting there, while the session opens a stranger's IM
// quietly: when the session takes the sheet down, the keys go back to the list the member came from,
// though the window manager would hand them to the newer window.
TEST_F(UnderWindowManagerUnasked, ASheetGoneToRightAfterComingBackToItsWindowGivesTheKeysBackToIt) {
    grace->account().setFirstSignOnInterests(Interests{});
    QWidget* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = list().sheet()) != nullptr && sheet->isVisible(); }));
    settle();
    ASSERT_EQ(opened("main", {}), main);
    pressWhereFocused(QuietSheet::goToKey);
    ASSERT_TRUE(eventually([&] { return hasKeys(sheet); }));
    QWidget* stranger = windows->open("im", "linus", WindowOpening::bySession);
    ASSERT_TRUE(eventually([&] { return shown(stranger); }));
    grace->account().setFirstSignOnInterests(std::nullopt);
    ASSERT_TRUE(eventually([&] { return list().sheet() == nullptr; }));
    EXPECT_TRUE(eventually([&] { return hasKeys(main) && list().tree().hasFocus(); }));
    settle();
    EXPECT_TRUE(hasKeys(main)) << "the keys went on to the stranger's window";
}

TEST_F(UnderWindowManagerUnasked, SigningOffWhileRequestsWaitLeavesNothingOverTheFormOrForTheNextAccount) {
    server.addAccount("Hedy", "lamarr");
    for (const Arrival& arrival : arrivals()) {
        if (arrival.sheet.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(arrival.what);
        // Her own sheet is up and she types in it: what arrives waits behind it.
        ASSERT_EQ(opened("main", {}), main);
        list().perform(Command::ShowSheet{Command::Sheet::customStatus});
        ASSERT_TRUE(eventually([&] { return list().sheet() != nullptr && hasKeys(list().sheet()); }));
        typeSteadily("busy ");
        arrival.arrive();
        typeSteadily("now ");
        EXPECT_EQ(visibleWindow(arrival.sheet), nullptr);

        grace->signOff();
        ASSERT_TRUE(eventually([&] { return main->findChild<QLineEdit*>("password") != nullptr; }));
        // Past a pause in typing: neither her sheet nor what waited comes up over the form.
        QTest::qWait(KeyboardFocus::typingPauseMs);
        settle();
        EXPECT_EQ(visibleWindow(arrival.sheet), nullptr) << "it came up over the sign-on form";
        EXPECT_EQ(visibleWindow("customStatusSheet"), nullptr) << "her sheet stayed over the sign-on form";
        EXPECT_TRUE(hasKeys(main));

        // The next account on this computer sees nothing of hers, and the server heard no answer.
        signOn(grace, "Hedy", "lamarr");
        ASSERT_TRUE(eventually([&] { return main->findChild<BuddyListWindow*>() != nullptr; }));
        QTest::qWait(KeyboardFocus::typingPauseMs);
        settleWithServer();
        EXPECT_EQ(visibleWindow(arrival.sheet), nullptr) << "the last account's request came to the next";
        EXPECT_TRUE(server.receivedOf<client::AnswerChallenge>().empty());
        EXPECT_TRUE(server.receivedOf<client::AnswerBuddyRequest>().empty());
        grace->signOff();
        signOn(grace, "Grace", "hopper");
        ASSERT_TRUE(eventually([&] { return main->findChild<BuddyListWindow*>() != nullptr; }));
        arrival.withdraw();
        ASSERT_TRUE(eventually([&] { return visibleWindow(arrival.sheet) == nullptr; }));
    }
}

TEST_F(UnderWindowManagerUnasked, TheMembersWalkTakesTheKeysAndARoomHandedToAnotherWindowLeavesThem) {
    server.room("Den")->info.doors = std::vector<Door>{
        Door{.id = "door7", .x = 0.8, .y = 0.2, .width = 0.15, .height = 0.4, .target = "Garden"}};
    server.addRoom("Garden", "Music", "Outside");
    grace->rooms().join("Den");
    auto* den = opened("room", "den")->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    // Through a door she clicks: the next room opens for her, its field taking what she types.
    SceneView& scene = den->scene();
    ASSERT_TRUE(eventually([&] { return scene.isVisible() && !scene.size().isEmpty(); }));
    settle();
    const QRectF door =
        SceneGeometry::doorRect(grace->rooms().rooms().at("den").info.doors->front(), scene.size());
    QTest::mouseClick(&scene, Qt::LeftButton, {}, door.center().toPoint());
    QWidget* garden = nullptr;
    ASSERT_TRUE(
        eventually([&] { return (garden = windows->find("room", "garden")) != nullptr && hasKeys(garden); }));
    typeWhereFocused("hello");
    EXPECT_EQ(garden->findChild<RoomWindow*>()->compose().draft(), "hello");

    // The garden renamed to a name another window waits for, while she types to Ada: the garden's
    // window stays the room's, under its new name, with its draft; the waiting one is set aside, and
    // neither takes the keys.
    QWidget* waiting = opened("room", "parlour");
    QWidget* toAda = opened("im", "ada");
    typeSteadily("Half ");
    server.send("Grace", server::RoomRenamed{.from = "Garden", .to = "Parlour"});
    ASSERT_TRUE(eventually([&] { return windows->find("room", "garden") == nullptr; }));
    settle();
    typeWhereFocused("a sentence");
    EXPECT_EQ(draftOf(toAda), "Half a sentence");
    EXPECT_TRUE(hasKeys(toAda));
    EXPECT_EQ(windows->find("room", "parlour"), garden);
    EXPECT_EQ(garden->findChild<RoomWindow*>()->compose().draft(), "hello");
    EXPECT_TRUE(shown(waiting));
}

// The room the member types in renamed onto the name of a room that ended while its window stayed:
// the window she types in becomes that room's, with her draft and the keys, and the other window keeps
// its own draft and says why its room ended.
void UnderWindowManagerUnasked::renamedOntoAnEndedRoom(const std::function<void()>& end,
                                                       const QString& reason) {
    server.addRoom("Garden", "Music", "Outside");
    grace->rooms().join("Den");
    QWidget* den = opened("room", "den");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    typeWhereFocused("den draft");
    end();
    ASSERT_TRUE(eventually([&] { return grace->rooms().roomClosed().contains("den"); }));
    grace->rooms().join("Garden");
    QWidget* garden = opened("room", "garden");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("garden"); }));
    typeSteadily("garden draft");
    server.send("Grace", server::RoomRenamed{.from = "Garden", .to = "Den"});
    typeSteadily(" and more");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    settle();
    typeWhereFocused(" words");
    EXPECT_EQ(windows->find("room", "den"), garden);
    EXPECT_TRUE(hasKeys(garden));
    EXPECT_EQ(garden->findChild<RoomWindow*>()->compose().draft(), "garden draft and more words");
    ASSERT_TRUE(shown(den));
    EXPECT_EQ(den->findChild<RoomWindow*>()->closedReason(), reason);
    EXPECT_EQ(den->findChild<RoomWindow*>()->compose().draft(), "den draft");
}

TEST_F(UnderWindowManagerUnasked, ARoomRenamedOntoAClosedRoomsNameStaysInTheWindowTheMemberTypesIn) {
    renamedOntoAnEndedRoom(
        [this] { server.send("Grace", server::RoomClosed{.room = "Den", .reason = "The owner closed it."}); },
        "The owner closed it.");
}

TEST_F(UnderWindowManagerUnasked,
       ARoomRenamedOntoARoomLeftOverFromSigningOffStaysInTheWindowTheMemberTypesIn) {
    renamedOntoAnEndedRoom(
        [this] {
            grace->signOff();
            signOn(grace, "Grace", "hopper");
        },
        QString::fromUtf8(Rooms::signedOffReason.data(), qsizetype(Rooms::signedOffReason.size())));
}

TEST_F(UnderWindowManagerUnasked, ARoomRenamedByTheServerStaysInItsWindowAndLeavesTheKeysAlone) {
    grace->rooms().join("Den");
    QWidget* room = opened("room", "den");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    typeWhereFocused("draft for the room");
    QWidget* toAda = opened("im", "ada");
    typeSteadily("Half ");

    server.send("Grace", server::RoomRenamed{.from = "Den", .to = "Games Den"});
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("games den"); }));
    settle();
    typeWhereFocused("a sentence");
    EXPECT_EQ(draftOf(toAda), "Half a sentence");
    EXPECT_TRUE(hasKeys(toAda));
    // The same window, found under the room's new name, with the room's draft as it was.
    EXPECT_EQ(windows->find("room", "games den"), room);
    EXPECT_TRUE(shown(room));
    EXPECT_EQ(room->findChild<RoomWindow*>()->roomKey(), "games den");
    ASSERT_EQ(opened("room", "games den"), room);
    auto* compose = room->findChild<ComposeField*>();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->draft(), "draft for the room");

    // While she types in the room itself, the server moves its door and renames it again: the same
    // window keeps the keys and the sentence goes on in its field.
    ASSERT_TRUE(hasKeys(room));
    typeSteadily(" and ");
    RoomInfo moved = grace->rooms().rooms().at("games den").info;
    moved.doors = std::vector<Door>{
        Door{.id = "door9", .x = 0.1, .y = 0.2, .width = 0.15, .height = 0.4, .target = "Den"}};
    server.send("Grace", server::RoomChanged{.room = moved});
    typeSteadily("more ");
    server.send("Grace", server::RoomRenamed{.from = "Games Den", .to = "Den"});
    typeSteadily("words");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    settle();
    EXPECT_EQ(windows->find("room", "den"), room);
    EXPECT_TRUE(hasKeys(room));
    EXPECT_EQ(compose->draft(), "draft for the room and more words");
    EXPECT_EQ(grace->rooms().rooms().at("den").info.doors->front().id, "door9");
    server.send("Grace", server::RoomRenamed{.from = "Den", .to = "Games Den"});
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("games den"); }));

    // Renamed onto another room she is in: two rooms can't share a name, so the rename is dropped and
    // each window keeps its own room, found under its own name.
    server.addRoom("Lobby", "Chat", "Hello");
    grace->rooms().join("Lobby");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("lobby"); }));
    QWidget* lobby = opened("room", "lobby");
    server.send("Grace", server::RoomRenamed{.from = "Games Den", .to = "Lobby"});
    settleWithServer();
    ASSERT_TRUE(grace->rooms().rooms().contains("games den"));
    ASSERT_TRUE(grace->rooms().rooms().contains("lobby"));
    EXPECT_EQ(grace->rooms().rooms().at("lobby").info.topic, "Hello") << "the other room was overwritten";
    EXPECT_EQ(room->findChild<RoomWindow*>()->roomKey(), "games den");
    EXPECT_EQ(windows->find("room", "games den"), room);
    EXPECT_EQ(windows->find("room", "lobby"), lobby);
    EXPECT_TRUE(hasKeys(lobby));
}

} // namespace
} // namespace velmorin
