// Two sessions without windows talk to each other through the loopback server: Ada over TLS, Grace
// over plain TCP. Everything goes over real sockets and through the session's own request methods.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmorin {
namespace {

using testing::LoopbackServer;
using testing::TestCertificates;

using testing::eventually;

// One member's session with settings of its own.
struct Member {
    // Declared before the client, as the timers are, so both are destroyed after it: the session's
    // environment is built from them.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client;

    // Ada is given the test authority's certificate, which her TLS connection needs to accept the
    // server. Grace passes an empty list, since her plain connection checks no certificate.
    Member(QList<QSslCertificate> roots) {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.extraTrustedRoots = std::move(roots);
        client = std::make_unique<ChatClient>(std::move(environment));
    }

    ChatClient* operator->() const { return client.get(); }

    // Returns a copy, so the result stays as it was when a later update changes the list. The key
    // is looked up exactly as given and has to be the lower-case form, "grace" for Grace; an
    // unknown key gives nullopt.
    std::optional<Presence> buddy(const std::string& key) const {
        const auto found = client->buddyList().buddies().find(key);
        return found != client->buddyList().buddies().end() ? std::optional(found->second) : std::nullopt;
    }

    // Copies the lines too, and treats a conversation that doesn't exist yet as an empty one, so
    // it can be polled before the first line arrives.
    std::vector<ChatLine> linesWith(const std::string& key) const {
        const auto found = client->conversations().conversations().find(key);
        return found != client->conversations().conversations().end() ? found->second
                                                                      : std::vector<ChatLine>{};
    }

    // Gives the first line with exactly this text, or null when the conversation or the line isn't
    // there yet. The pointer leads into the client's own storage, so use it before the next wait:
    // a line added meanwhile may move the others.
    const ChatLine* lineSaying(const std::string& key, const std::string& text) const {
        const auto& conversations = client->conversations().conversations();
        const auto found = conversations.find(key);
        if (found == conversations.end()) {
            return nullptr;
        }
        const auto line = std::find_if(found->second.begin(), found->second.end(),
                                       [&](const ChatLine& one) { return one.text == text; });
        return line != found->second.end() ? &*line : nullptr;
    }
};

// The room is looked up by its lower-case key, "tea room", while requests carry the name as
// written, "Tea Room". A room not joined yet counts as not saying it, so this can be polled.
bool saysInRoom(const ChatClient& client, const std::string& room, const std::string& text) {
    const auto joined = client.rooms().rooms().find(room);
    return joined != client.rooms().rooms().end() &&
           std::any_of(joined->second.log.begin(), joined->second.log.end(),
                       [&](const ChatLine& line) { return line.text == text; });
}

// Keyed by the chat's id rather than its name. A chat without lines yet gives false.
bool saysInGroupChat(const ChatClient& client, const std::string& chat, const std::string& text) {
    const auto lines = client.groupChats().groupChatLines().find(chat);
    return lines != client.groupChats().groupChatLines().end() &&
           std::any_of(lines->second.begin(), lines->second.end(),
                       [&](const ChatLine& line) { return line.text == text; });
}

// One long scenario in which each step builds on the state the earlier ones left. The waits are
// ASSERTs because later lines dereference what was waited for: after a failed wait, buddy() could
// be empty or a line null.
TEST(TwoClientsTest, SignOnAddEachOtherChatInIMsRoomsAndGroupChatsAndSignOff) {
    // The backend is set through a static call, so it stands for both sessions and goes in before
    // either is built.
    Keychain::setBackend(makeMemoryKeychain());
    const auto authority = TestCertificates::authority();
    // One server listens on two ports, port() for TLS and plainPort() without it, so that members
    // connected in different ways still meet.
    LoopbackServer server({.tls = TestCertificates::issuedBy(authority), .plainAlongside = true});
    server.addAccount("Ada", "lovelace");
    server.addAccount("Grace", "hopper");
    server.addRoom("Tea Room");

    Member ada({authority.certificate});
    Member grace({});
    ada->signOn({.host = "127.0.0.1",
                 .port = server.port(),
                 .name = "Ada",
                 .password = "lovelace",
                 .encrypted = true});
    grace->signOn({.host = "127.0.0.1", .port = server.plainPort(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(eventually([&] {
        return ada->state() == ChatClient::State::signedOn && grace->state() == ChatClient::State::signedOn;
    }));
    // The server's certificate was issued by the authority Ada was given as an extra root, so she
    // is never asked whether to trust it.
    EXPECT_FALSE(ada->trustPrompt().has_value());

    // Buddies and presence.
    ada->buddyList().addBuddy(" Grace ");
    // Ada's entry for " Grace " turns up under "grace": the spaces around the name are gone and
    // the key is in lower case.
    grace->buddyList().addBuddy("Ada");
    // Waits only for the entries to exist. The next line reads the status without another wait, so
    // the presence has to arrive together with the entry.
    ASSERT_TRUE(eventually([&] { return ada.buddy("grace") && grace.buddy("ada"); }));
    EXPECT_EQ(ada.buddy("grace")->status, Status::online);

    grace->account().setAway("At lunch");
    // The away message is checked straight after this wait, so status and message have to change
    // in one update.
    ASSERT_TRUE(eventually([&] { return ada.buddy("grace")->status == Status::away; }));
    EXPECT_EQ(ada.buddy("grace")->awayMessage, "At lunch");
    EXPECT_EQ(grace->account().myStatus(), Status::away);
    grace->account().setAway(std::nullopt);
    ASSERT_TRUE(eventually([&] { return ada.buddy("grace")->status == Status::online; }));
    EXPECT_FALSE(ada.buddy("grace")->awayMessage.has_value());

    // A formatted IM, confirmed by the server's tagged answer.
    ada.defaults->set(FormattingSettings::Keys::font, "serif");
    // The span covers characters 6 up to but not including 11, which is "there" in the 11
    // characters of "hello there". The font isn't passed here: it comes from Ada's settings and
    // reaches Grace in the line's style.
    ada->sendIM("Grace", "hello there", {{.from = 6, .to = 11, .color = "#cc0000"}});
    ASSERT_TRUE(eventually([&] { return grace.lineSaying("ada", "hello there") != nullptr; }));
    const ChatLine* received = grace.lineSaying("ada", "hello there");
    EXPECT_EQ(received->from, "Ada");
    ASSERT_TRUE(received->style.has_value());
    EXPECT_EQ(received->style->font, "serif");
    ASSERT_TRUE(received->style->spans.has_value());
    EXPECT_EQ(received->style->spans->front().color, "#cc0000");
    // Ada's own copy is marked delivered only once the server has answered, which may be after
    // Grace has the line, hence a second wait. The server's id for the line is there by then as
    // well.
    ASSERT_TRUE(eventually([&] {
        const ChatLine* own = ada.lineSaying("grace", "hello there");
        return own != nullptr && own->delivery == ChatLineDelivery::delivered();
    }));
    EXPECT_TRUE(ada.lineSaying("grace", "hello there")->serverID.has_value());

    grace->sendIM("Ada", "hi Ada", {});
    ASSERT_TRUE(eventually([&] { return ada.lineSaying("grace", "hi Ada") != nullptr; }));

    // A buzz, seen on both sides.
    grace->conversations().buzz("Ada");
    // The one who buzzes gets a line worded for her. Ada's side is recognised by the line's kind
    // instead, whatever its text.
    ASSERT_TRUE(eventually([&] { return grace.lineSaying("ada", "You buzzed Ada!") != nullptr; }));
    ASSERT_TRUE(eventually([&] {
        const auto lines = ada.linesWith("grace");
        return std::any_of(lines.begin(), lines.end(),
                           [](const ChatLine& line) { return line.kind == ChatLine::Kind::buzz; });
    }));

    // A room: both enter, one talks, the other hears.
    std::optional<std::string> adaJoined = "unanswered";
    // The callback gets an empty error on success, so the variable starts with a text to tell
    // "joined" from "no answer yet". A refusal also leaves a text, and the wait then runs out.
    std::optional<std::string> graceJoined = "unanswered";
    ada->rooms().join("Tea Room", [&](const testing::RefusalText& error) { adaJoined = error; });
    ASSERT_TRUE(eventually([&] { return !adaJoined; }));
    grace->rooms().join("Tea Room", [&](const testing::RefusalText& error) { graceJoined = error; });
    ASSERT_TRUE(eventually([&] { return !graceJoined; }));
    // Ada is in the room before Grace asks to enter, so Grace has to appear in Ada's list through
    // an update, not through the answer to Ada's own join.
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().at("tea room").occupants.contains("grace"); }));
    ada->send(client::Say{.room = "Tea Room", .text = "Tea, anyone?"});
    ASSERT_TRUE(eventually([&] { return saysInRoom(*grace.client, "tea room", "Tea, anyone?"); }));

    // A group chat: Ada starts it, Grace accepts the invitation, a line reaches her.
    std::optional<GroupChat> started;
    ada->groupChats().createGroupChat(
        " Plans ", {"Grace"}, [&](const Answer<std::optional<GroupChat>>& answer) {
            // An error, or an answer without a chat, leaves started empty, so the wait below fails
            // instead of later lines reading a chat that isn't there.
            if (const auto* chat = std::get_if<std::optional<GroupChat>>(&answer)) {
                started = *chat;
            }
        });
    ASSERT_TRUE(eventually([&] { return started.has_value(); }));
    EXPECT_EQ(started->name, "Plans");
    ASSERT_TRUE(eventually([&] { return grace->groupChats().groupChatInvites().size() == 1; }));
    EXPECT_EQ(grace->groupChats().groupChatInvites()[0].id(), started->id);
    grace->groupChats().answerGroupChatInvite(started->id, true);
    ASSERT_TRUE(eventually([&] { return grace->groupChats().groupChats().contains(started->id); }));
    EXPECT_TRUE(grace->groupChats().groupChatInvites().empty());
    // Her window opens: the history so far, then the lines as they come.
    grace->groupChats().loadGroupChatHistory(started->id);
    // No one has spoken yet, so the history itself has to bring at least one line. at() throws
    // where the chat has no entry, so the entry must exist before its lines come.
    ASSERT_TRUE(eventually([&] { return !grace->groupChats().groupChatLines().at(started->id).empty(); }));
    ada->groupChats().sendToGroupChat(started->id, "Friday?", {});
    ASSERT_TRUE(eventually([&] { return saysInGroupChat(*grace.client, started->id, "Friday?"); }));
    // Her own line is the last one in her copy, and contains() comes first because at() would
    // throw on a chat without lines.
    ASSERT_TRUE(eventually([&] {
        const auto& own = ada->groupChats().groupChatLines();
        return own.contains(started->id) &&
               own.at(started->id).back().delivery == ChatLineDelivery::delivered();
    }));

    // Signing off: Ada sees Grace go, and both goodbyes reach the server.
    grace->signOff();
    // Ada signs off only after this wait: she has to be connected still to hear that Grace left.
    ASSERT_TRUE(eventually([&] { return ada.buddy("grace")->status == Status::offline; }));
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SignOff>().size() == 2; }));
    EXPECT_EQ(ada->state(), ChatClient::State::signedOff);
    EXPECT_EQ(grace->state(), ChatClient::State::signedOff);
    EXPECT_TRUE(server.badLines().empty());
}

} // namespace
} // namespace velmorin
