// The visible-to list and the invites sheet on a real session against the loopback server.
#include "app/account/invites_sheet.hpp"
#include "app/account/visible_to_sheet.hpp"
#include "app/tests/account/account_test_support.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/tests/two_way_wait.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;
using testing::shows;
using testing::soon;
using testing::type;

// Signs on a member with a small buddy list and opens the sheet over that session's models. The
// list holds three confirmed buddies and one pending, so each test starts with the same three
// suggestions.
class VisibleTo : public testing::AccountViewTest {
protected:
    void SetUp() override {
        AccountViewTest::SetUp();
        // Mixed case and out of order on purpose: sorted without regard to case they read alice,
        // Bob, carol, while a plain comparison would put Bob first.
        for (const char* name : {"carol", "Bob", "alice", "Dan"}) {
            server.addAccount(name, "x");
        }
        // Has an account but is no buddy, so it is never among the suggestions and has to be
        // typed.
        server.addAccount(testing::longName, "x");
        signOn();
        // Dan is pending, which keeps him out of the suggestions.
        client->buddyList().setBuddies({{"carol", {.name = "carol"}},
                                        {"Bob", {.name = "Bob"}},
                                        {"alice", {.name = "alice"}},
                                        {"Dan", {.name = "Dan", .pending = true}}});
        sheet = std::make_unique<VisibleToSheet>(client->account(), client->buddyList(), client->operators());
        sheet->show();
    }
    void TearDown() override {
        // The sheet is built on the client's models, so it goes before the base class takes the
        // session down.
        sheet.reset();
        AccountViewTest::TearDown();
    }
    // Reads the names from the menu's actions in menu order; the menu needn't be open for that.
    QStringList suggestions() const {
        QStringList names;
        for (QAction* action : child<QPushButton>(*sheet, "buddiesMenu")->menu()->actions()) {
            names << action->text();
        }
        return names;
    }
    std::unique_ptr<VisibleToSheet> sheet;
};

TEST_F(VisibleTo, ATypedNameIsTrimmedAndClearedAtOnceAndARefusalShowsItsWords) {
    EXPECT_TRUE(shows(*sheet, "Nobody yet."));
    EXPECT_EQ(suggestions(), (QStringList{"alice", "Bob", "carol"}));
    auto* name = child<QLineEdit>(*sheet, "name");
    // Blanks and a tab trim to nothing, so Add stays off and Return must neither send a request
    // nor close the sheet, as it can in a dialog with a default button.
    type(name, " \t ");
    EXPECT_FALSE(child<QPushButton>(*sheet, "add")->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    // Gives a request sent by mistake the time to arrive, since a count of zero taken at once
    // would prove nothing.
    testing::settle(*client, server);
    EXPECT_EQ(sent<client::SetVisibleTo>(), 0U);
    EXPECT_TRUE(sheet->isVisible());

    type(name, "  nobody_at_all ");
    QTest::keyClick(name, Qt::Key_Return);
    // Checked without waiting: the field empties on Return, before the server has answered.
    EXPECT_TRUE(name->text().isEmpty());
    ASSERT_TRUE(soon([&] { return shows(*sheet, "There's no member called nobody_at_all."); }));
    EXPECT_EQ(server.receivedOf<client::SetVisibleTo>().front().name, "nobody_at_all");
    EXPECT_TRUE(server.receivedOf<client::SetVisibleTo>().front().visible);

    // Typed in lower case for the account "Bob". The server's answer brings the name in its own
    // spelling, and Bob then leaves the suggestions.
    type(name, "bob");
    QTest::mouseClick(child<QPushButton>(*sheet, "add"), Qt::LeftButton);
    // Each change clears the problem before it is sent.
    EXPECT_FALSE(shows(*sheet, "There's no member called nobody_at_all."));
    ASSERT_TRUE(soon([&] { return client->account().visibleTo().size() == 1; }));
    EXPECT_TRUE(soon([&] { return suggestions() == QStringList({"alice", "carol"}); }));
    // The first suggestion left is alice. She is added after Bob, so the server's order differs
    // from the alphabet's.
    child<QPushButton>(*sheet, "buddiesMenu")->menu()->actions().front()->trigger();
    ASSERT_TRUE(soon([&] { return client->account().visibleTo().size() == 2; }));
    type(name, QString::fromStdString(testing::longName));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(soon([&] { return client->account().visibleTo().size() == 3; }));
    EXPECT_TRUE(soon([&] { return sheet->findChildren<QPushButton*>("remove").size() == 3; }));
    // The server's order, not the alphabet's.
    EXPECT_EQ(sheet->findChildren<QLabel*>("entryName").front()->text(), "Bob");
    testing::saveScreenshots(*sheet, "visible_to_sheet");
    // The first row is Bob's. Removing sends the same request as adding, with visible false.
    QTest::mouseClick(sheet->findChildren<QPushButton*>("remove").front(), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return client->account().visibleTo().size() == 2; }));
    EXPECT_FALSE(server.receivedOf<client::SetVisibleTo>().back().visible);
}

TEST_F(VisibleTo, TheServicesAccountIsNeverSuggestedAndWithoutSuggestionsTheMenuGoes) {
    // The host is "Carol" and the buddy "carol", so names are compared without regard to case. The
    // menu follows the model at once, with no wait for the server.
    client->operators().setHost(HostAccount{.name = "Carol"});
    EXPECT_EQ(suggestions(), (QStringList{"alice", "Bob"}));
    client->buddyList().setBuddies({});
    EXPECT_TRUE(child<QPushButton>(*sheet, "buddiesMenu")->isHidden());
}

class Invites : public testing::AccountViewTest {
protected:
    // The buttons of the rows on show: rows replaced by a new list go on the next turn.
    static QList<QPushButton*> buttons(const QWidget& sheet, const QString& name) {
        // Deletes at once what deleteLater() has put off, for every object, so findChildren can't
        // return buttons of replaced rows. Pointers from an earlier call may be dead after this,
        // so the tests ask again each time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.findChildren<QPushButton*>(name);
    }
};

TEST_F(Invites, MakingCopyingAndCancellingFollowTheServersList) {
    signOn();
    InvitesSheet sheet(client->account());
    // The sheet isn't shown yet, so isVisible() would be false for both parts; isVisibleTo() tells
    // which one would appear.
    EXPECT_TRUE(child<QWidget>(sheet, "waiting")->isVisibleTo(&sheet));
    EXPECT_FALSE(child<QWidget>(sheet, "invites")->isVisibleTo(&sheet));
    sheet.show();
    ASSERT_TRUE(soon([&] { return child<QWidget>(sheet, "invites")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(sheet, "allowance")->text(), "3 invites left this month");
    EXPECT_TRUE(child<QLabel>(sheet, "noInvites")->isVisible());
    // Each press waits for its invite to reach the list before the next. The third uses up the
    // allowance of three, which turns the button off.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(child<QPushButton>(sheet, "makeInvite"), Qt::LeftButton);
        const std::size_t made = static_cast<std::size_t>(i) + 1;
        ASSERT_TRUE(soon([&] { return client->account().myInvites()->list.size() == made; }));
    }
    EXPECT_TRUE(soon([&] { return !child<QPushButton>(sheet, "makeInvite")->isEnabled(); }));
    EXPECT_TRUE(child<QLabel>(sheet, "allowance")->text().startsWith("No invites left this month. More on "));
    // A copy, so it stays good when a later answer replaces the list.
    const MemberInvite first = client->account().myInvites()->list.front();
    QTest::mouseClick(buttons(sheet, "copy").front(), Qt::LeftButton);
    // Meant to be passed on: the link, on the ordinary clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *first.link);
    EXPECT_EQ(buttons(sheet, "copy").front()->text(), "Copied");
    // Only the row copied last says "Copied": pressing the last row's button gives the first one
    // its old text back.
    QTest::mouseClick(buttons(sheet, "copy").back(), Qt::LeftButton);
    EXPECT_EQ(buttons(sheet, "copy").front()->text(), "Copy Link");
    EXPECT_EQ(buttons(sheet, "copy").back()->text(), "Copied");
    testing::saveScreenshots(sheet, "invites_sheet");
    // The cancelled invite stays in the list, marked as such, and loses its button, so three
    // Cancel buttons become two.
    QTest::mouseClick(buttons(sheet, "cancelInvite").front(), Qt::LeftButton);
    ASSERT_TRUE(soon([&] { return buttons(sheet, "cancelInvite").size() == 2; }));
    EXPECT_TRUE(soon([&] { return shows(sheet, "Cancelled"); }));
}

TEST_F(Invites, ARefusalShowsUntilTheNextPress) {
    signOn();
    // With two of the month's three invites made, one is left, which also checks the singular
    // wording.
    server.account(member)->invitesMade = 2;
    InvitesSheet sheet(client->account());
    sheet.show();
    ASSERT_TRUE(
        soon([&] { return child<QLabel>(sheet, "allowance")->text() == "1 invite left this month"; }));
    // Keeps the server from answering the press itself, so that the test can send the refusal.
    server.setStalled(true);
    QTest::mouseClick(child<QPushButton>(sheet, "makeInvite"), Qt::LeftButton);
    // The request has to be in before the next step, which takes the tag of the last message
    // received so that the error counts as the answer to it.
    ASSERT_TRUE(soon([&] { return sent<client::CreateInvite>() == 1U; }));
    server.sendToNewest(server::Error{.message = "Invites are paused."}, server.received().back().tag);
    EXPECT_TRUE(soon([&] { return shows(sheet, "Invites are paused."); }));
}

} // namespace
} // namespace velmorin
