// The models announce what changed: one conversation's rows, one buddy's key. A window follows those
// and reads nothing else; the whole-collection signals are left for whole replacements.
#include "clientkit/tests/signed_on_session.hpp"

#include <QSignalSpy>

namespace velmorin {
namespace {

using testing::eventually;

class ModelChangeSignals : public testing::SignedOnSession {
protected:
    // "key first-last" per signal.
    static std::vector<std::string> rows(const QSignalSpy& spy) {
        std::vector<std::string> seen;
        for (const QList<QVariant>& call : spy) {
            seen.push_back(call[0].value<std::string>() + " " + std::to_string(call[1].toInt()) + "-" +
                           std::to_string(call[2].toInt()));
        }
        return seen;
    }
    static std::vector<std::string> keys(const QSignalSpy& spy) {
        std::vector<std::string> seen;
        for (const QList<QVariant>& call : spy) {
            seen.push_back(call[0].value<std::string>());
        }
        return seen;
    }
};

TEST_F(ModelChangeSignals, IMsAreRowsOfTheirConversationAndTheAnswerChangesTheSentRow) {
    Conversations& talks = client->conversations();
    QSignalSpy whole(&talks, &Conversations::conversationsChanged);
    QSignalSpy added(&talks, &Conversations::conversationAdded);
    QSignalSpy appended(&talks, &Conversations::linesAppended);
    QSignalSpy changed(&talks, &Conversations::linesChanged);
    deliver({server::Im{.from = "Grace", .text = "one", .id = "g1", .at = 1'700'000'000'000},
             server::Im{.from = "Grace", .text = "two", .id = "g2", .at = 1'700'000'000'001},
             server::Im{.from = "Bob", .text = "hi", .id = "b1", .at = 1'700'000'000'002}});
    EXPECT_EQ(keys(added), (std::vector<std::string>{"grace", "bob"}));
    EXPECT_EQ(rows(appended), (std::vector<std::string>{"grace 0-0", "grace 1-1", "bob 0-0"}));

    // The member's own line shows at once; the server's answer changes that row only.
    server.addAccount("Grace", "hopper");
    talks.sendIM("Grace", "three", {});
    EXPECT_EQ(rows(appended).back(), "grace 2-2");
    ASSERT_TRUE(eventually([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(rows(changed), std::vector<std::string>{"grace 2-2"});
    EXPECT_TRUE(talks.linesOf("grace")[2].serverID.has_value());
    EXPECT_EQ(whole.count(), 0);

    // Sign-off ends no talk of the account; another account's sign-on replaces them whole.
    client->signOff();
    EXPECT_EQ(whole.count(), 0);
    server.addAccount("Bea", "pass");
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Bea", .password = "pass"});
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    EXPECT_EQ(whole.count(), 1);
    EXPECT_TRUE(talks.conversations().empty());
}

TEST_F(ModelChangeSignals, ALineChangedOrReplacedNamesItsConversation) {
    Conversations& talks = client->conversations();
    talks.appendLine("grace", ChatLine::system("first"));
    talks.appendLine("grace", ChatLine::system("second"));
    QSignalSpy changed(&talks, &Conversations::linesChanged);
    QSignalSpy replaced(&talks, &Conversations::linesReplaced);
    QSignalSpy whole(&talks, &Conversations::conversationsChanged);
    const QUuid first = talks.linesOf("grace")[0].id;
    EXPECT_TRUE(talks.changeLine("grace", first, [](ChatLine& line) { line.text = "first, changed"; }));
    EXPECT_FALSE(talks.changeLine("grace", QUuid::createUuid(), [](ChatLine&) {}));
    EXPECT_FALSE(talks.changeLine("nobody", first, [](ChatLine&) {}));
    EXPECT_EQ(rows(changed), std::vector<std::string>{"grace 0-0"});
    talks.changeLines("grace", [](std::vector<ChatLine>& lines) { lines.erase(lines.begin()); });
    EXPECT_EQ(keys(replaced), std::vector<std::string>{"grace"});
    EXPECT_EQ(talks.linesOf("grace").size(), 1U);
    EXPECT_EQ(whole.count(), 0);
}

TEST_F(ModelChangeSignals, APresenceIsOneBuddysKeyAndTheListIsAWholeReplacement) {
    BuddyList& buddies = client->buddyList();
    QSignalSpy whole(&buddies, &BuddyList::buddiesChanged);
    QSignalSpy one(&buddies, &BuddyList::buddyChanged);
    QSignalSpy groups(&buddies, &BuddyList::groupsChanged);
    deliver({server::Buddies{.list = {{.name = "Ann", .status = Status::online}, {.name = "Bo", .status = Status::offline}}},
             server::PresenceMessage{.buddy = {.name = "Bo", .status = Status::away}},
             // The same again changes nothing.
             server::PresenceMessage{.buddy = {.name = "Bo", .status = Status::away}},
             server::PresenceMessage{.buddy = {.name = "Cy", .status = Status::online}}});
    EXPECT_EQ(whole.count(), 1);
    EXPECT_EQ(keys(one), (std::vector<std::string>{"bo", "cy"}));
    EXPECT_EQ(groups.count(), 0);

    buddies.dropBuddy("ANN");
    EXPECT_EQ(keys(one).back(), "ann");
    buddies.rename(5, "Cy", "Cyd");
    EXPECT_EQ(keys(one), (std::vector<std::string>{"bo", "cy", "ann", "cy", "cyd"}));
    EXPECT_EQ(whole.count(), 1);
}

} // namespace
} // namespace velmorin
