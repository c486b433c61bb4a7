// Group-chat requests: what goes out, what the callers hear, the record the dispatcher still applies,
// answering invitations, and the member's own lines.
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;
using State = ChatLineDelivery::State;

// What one request's caller heard.
struct Heard {
    // Holds the id of the chat the answer carried. It stays empty after a refusal, and also after
    // an answer that succeeded without a chat, so only `error` tells those two apart.
    std::optional<std::string> chat;
    std::optional<std::string> error;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// Tests pass `collect()` to their requests, answer by tag, then compare `heard` as a whole.
// Entries are in the order the answers arrived, so answering requests in another order changes the
// expected list.
class GroupChatRequestTest : public RequestTest {
protected:
    // The returned callback captures the fixture and appends one entry to `heard` each time it
    // runs, so it must not run after the fixture is gone.
    GroupChats::GroupChatDone collect() {
        return [this](const Answer<std::optional<GroupChat>>& answer) {
            // The refusal has to be handled first and return early: `std::get` below throws when
            // the answer holds a refusal instead of an optional chat.
            if (const Sentence* refusal = refusalOf(answer)) {
                heard.push_back({std::nullopt, refusal->sent()});
                return;
            }
            const auto& chat = std::get<std::optional<GroupChat>>(answer);
            heard.push_back({chat ? std::optional(chat->id) : std::nullopt, std::nullopt});
        };
    }
    // Reading an unknown chat gives an empty list and adds nothing to the client's record. The
    // empty list is static because the function returns a reference, which must outlive the call.
    const std::vector<ChatLine>& lines(const std::string& chat) {
        static const std::vector<ChatLine> none;
        const auto found = client->groupChats().groupChatLines().find(chat);
        return found != client->groupChats().groupChatLines().end() ? found->second : none;
    }
    static GroupChat chat(std::string id) { return GroupChat{.id = std::move(id), .name = "Book club"}; }
    std::vector<Heard> heard;
};

TEST_F(GroupChatRequestTest, ABlankNameGoesAsNoNameAndOtherNamesAsTyped) {
    struct Case {
        const char* typed;
        std::optional<std::string> sent;
    };
    // Spaces, tabs, the ideographic space and the no-break space at the ends are dropped, and a
    // name with nothing left goes as no name. Line breaks are kept, even at the end: " Book
    // club\t" becomes "Book club", but "Two\nLines\n" goes unchanged.
    const Case cases[] = {{"   ", std::nullopt},
                          {"\t\u3000\u00A0", std::nullopt},
                          {" Book club\t", "Book club"},
                          {"Two\nLines\n", "Two\nLines\n"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].typed);
        client->groupChats().createGroupChat(cases[i].typed, {"Bob", " Cy "}, collect());
        // One client serves all the cases, so earlier creates still count: the third case, with i
        // = 2, reads the third create.
        const auto [create, tag] = sent<client::CreateGroupChat>(i + 1);
        EXPECT_TRUE(tag);
        EXPECT_EQ(create.name, cases[i].sent);
        EXPECT_EQ(create.members, (std::vector<std::string>{"Bob", " Cy "}));
    }
    // The trimming belongs to the name of a new chat only. Names to invite and new names for a
    // chat keep their outer spaces, as the members " Cy " did above.
    client->groupChats().inviteToGroupChat("g1", " Dee ", collect());
    client->groupChats().renameGroupChat("g1", " New name ", collect());
    EXPECT_EQ(sent<client::InviteToGroupChat>().first.name, " Dee ");
    EXPECT_EQ(sent<client::RenameGroupChat>().first.name, " New name ");
    EXPECT_EQ(sent<client::RenameGroupChat>().first.chat, "g1");
}

TEST_F(GroupChatRequestTest, TheCallerHearsTheChatAndTheDispatcherStillAppliesIt) {
    client->groupChats().createGroupChat("Book club", {"Bob"}, collect());
    client->groupChats().inviteToGroupChat("g1", "Dee", collect());
    client->groupChats().renameGroupChat("g1", "Club", collect());
    // Muting takes no callback, so its answer adds nothing to `heard`; four requests go out and
    // three entries are expected.
    client->groupChats().muteGroupChat("g1", true);
    answer(server::GroupChatState{.chat = chat("g1")}, tagOf<client::CreateGroupChat>());
    answer(server::Error{.message = "Dee is not taking invitations."}, tagOf<client::InviteToGroupChat>());
    // Another kind of answer fails the request with the session's sentence, and the dispatcher gets it.
    answer(server::Host{.name = "Velmorin", .number = 1}, tagOf<client::RenameGroupChat>());
    // The answer names g2 although g1 was muted, so a muted g2 in the record can only have come
    // from the answer itself.
    GroupChat muted = chat("g2");
    muted.muted = true;
    answer(server::GroupChatState{.chat = muted}, tagOf<client::MuteGroupChat>());
    EXPECT_TRUE(sent<client::MuteGroupChat>().first.muted);

    EXPECT_EQ(heard, (std::vector<Heard>{{"g1", std::nullopt},
                                         {std::nullopt, "Dee is not taking invitations."},
                                         {std::nullopt, std::string(ChatClient::unreadableAnswerText)}}));
    EXPECT_TRUE(client->groupChats().groupChats().contains("g1"));
    EXPECT_EQ(client->groupChats().groupChats().at("g2").muted, true);
    // The host answer failed the rename for its caller and still set the host here: failing the
    // request does not swallow the message.
    EXPECT_TRUE(client->operators().host());
    // A refusal is the caller's to show.
    EXPECT_FALSE(client->lastError());

    client->groupChats().createGroupChat("Later", {}, collect());
    // Makes sure the fourth create has reached the server before the connections drop, so that it
    // fails as a request waiting for its answer.
    sent<client::CreateGroupChat>(2);
    server.dropConnections();
    // Stops the test if no fourth entry comes, since `heard.back()` would otherwise be the
    // rename's entry from before.
    ASSERT_TRUE(testing::eventually([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard.back(), (Heard{std::nullopt, "Lost the connection to the server."}));
}

TEST_F(GroupChatRequestTest, APongForAnAnswerFailsEveryRequestThatWaitsForTheChat) {
    client->groupChats().createGroupChat("Book club", {"Bob"}, collect());
    client->groupChats().inviteToGroupChat("g1", "Dee", collect());
    client->groupChats().renameGroupChat("g1", "Club", collect());
    // All three requests are outstanding before the first Pong goes out, so each failure has to be
    // matched to its caller by tag.
    for (const int64_t tag : {tagOf<client::CreateGroupChat>(), tagOf<client::InviteToGroupChat>(),
                              tagOf<client::RenameGroupChat>()}) {
        answer(server::Pong{}, tag);
    }
    const Heard unreadable{std::nullopt, std::string(ChatClient::unreadableAnswerText)};
    EXPECT_EQ(heard, (std::vector<Heard>(3, unreadable)));

    // Joining says so in the list; a mute, which no one waits for, changes nothing.
    client->groupChats().answerGroupChatInvite("g2", true);
    answer(server::Pong{}, tagOf<client::AnswerGroupChatInvite>());
    EXPECT_EQ(client->lastError(), ChatClient::unreadableAnswerText);
    // Cleared so that the check below covers only the mute and the decline, not the error the
    // failed join has just left.
    client->setLastError(std::nullopt);
    client->groupChats().muteGroupChat("g1", true);
    answer(server::Pong{}, tagOf<client::MuteGroupChat>());
    // A decline has no chat to come back with: a plain yes is no failure.
    client->groupChats().answerGroupChatInvite("g3", false);
    answer(server::Ok{}, tagOf<client::AnswerGroupChatInvite>(2));
    EXPECT_FALSE(client->lastError());
    // An answer of the wrong kind fails its own request and leaves the session signed on.
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);
}

TEST_F(GroupChatRequestTest, AnsweringAnInvitationRemovesItAtOnceAndOpensOnlyAReturnedChat) {
    std::vector<std::string> opened;
    client->setOpenGroupChatWindow([&](const std::string& id, WindowOpening opening) {
        EXPECT_EQ(opening, WindowOpening::byAnswer) << "the member accepted, and may have moved on since";
        opened.push_back(id);
    });
    // g1 is listed twice and G1 differs from it only in case. Declining g1 removes both g1 entries
    // and keeps G1, so four invitations become two and ids are compared exactly.
    client->groupChats().setGroupChatInvites({{.chat = chat("g1"), .from = "Bob"},
                                              {.chat = chat("g2")},
                                              {.chat = chat("g1")},
                                              {.chat = chat("G1")}});

    client->groupChats().answerGroupChatInvite("g1", false);
    // Checked before the server answers, because the removal does not wait. The refusal that
    // follows is reported through `lastError`.
    ASSERT_EQ(client->groupChats().groupChatInvites().size(), 2U);
    EXPECT_EQ(client->groupChats().groupChatInvites()[0].chat.id, "g2");
    EXPECT_EQ(client->groupChats().groupChatInvites()[1].chat.id, "G1");
    const auto [declined, tag] = sent<client::AnswerGroupChatInvite>();
    EXPECT_FALSE(declined.accept);
    ASSERT_TRUE(tag);
    answer(server::Error{.message = "That invitation has expired."}, *tag);
    EXPECT_EQ(client->lastError(), "That invitation has expired.");

    // A declined invitation opens nothing even when the chat comes back.
    client->groupChats().answerGroupChatInvite("g2", false);
    answer(server::GroupChatState{.chat = chat("g2")}, tagOf<client::AnswerGroupChatInvite>(2));
    client->groupChats().answerGroupChatInvite("G1", true);
    answer(server::Ok{}, tagOf<client::AnswerGroupChatInvite>(3));
    // Three answers have come by now: a refused decline, a decline that returned its chat, and an
    // acceptance answered with a plain Ok. Opening needs both an acceptance and a returned chat.
    EXPECT_TRUE(opened.empty());

    // g3 was never in the list of invitations; the acceptance is sent all the same, and the
    // returned chat is recorded and opened.
    client->groupChats().answerGroupChatInvite("g3", true);
    answer(server::GroupChatState{.chat = chat("g3")}, tagOf<client::AnswerGroupChatInvite>(4));
    EXPECT_EQ(opened, std::vector<std::string>{"g3"});
    EXPECT_TRUE(client->groupChats().groupChats().contains("g3"));

    client->groupChats().leaveGroupChat("g3");
    const auto [leave, leaveTag] = sent<client::LeaveGroupChat>();
    EXPECT_EQ(leave.chat, "g3");
    // Leaving carries no tag, so no answer can be matched to it, and the chat stays in the record
    // after the request has gone out.
    EXPECT_FALSE(leaveTag);
    EXPECT_TRUE(client->groupChats().groupChats().contains("g3"));
}

TEST_F(GroupChatRequestTest, TheMembersLineFollowsTheServersAnswer) {
    // The range 0 to 2 matches the two letters of "hi", which gives the message a style to carry.
    const std::vector<TextStyle::Span> red{{.from = 0, .to = 2, .size = "large"}};
    struct Case {
        ServerMessage reply;
        ChatLineDelivery delivery;
        std::optional<std::string> serverID;
    };
    const Case cases[] = {
        {server::Sent{.id = "m1", .at = 4000}, ChatLineDelivery::delivered(), "m1"},
        // A group chat keeps nothing for later: stored still means delivered.
        {server::Sent{.id = "m2", .at = 4000, .stored = true}, ChatLineDelivery::delivered(), "m2"},
        {server::Error{.message = "You were removed from this chat."},
         ChatLineDelivery::failed(Sentence::said("You were removed from this chat.")), std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        client->groupChats().sendToGroupChat("Gx", "hi", red);
        // Lines pile up across the cases, so round i leaves i + 1 of them and `back()` is the one
        // just sent. It is already there, as sending, before any answer.
        ASSERT_EQ(lines("Gx").size(), i + 1);
        EXPECT_EQ(lines("Gx").back().delivery.state(), State::sending);
        EXPECT_EQ(lines("Gx").back().from, "Ada");
        const auto [message, tag] = sent<client::SendToGroupChat>(i + 1);
        EXPECT_EQ(message.chat, "Gx");
        EXPECT_EQ(message.text, "hi");
        EXPECT_TRUE(message.style);
        ASSERT_TRUE(tag);
        answer(cases[i].reply, *tag);
        EXPECT_EQ(lines("Gx").back().delivery, cases[i].delivery);
        EXPECT_EQ(lines("Gx").back().serverID, cases[i].serverID);
        // Only a Sent answer brings an id and a time. The line then takes the server's time, 4000
        // milliseconds, in place of its own.
        if (cases[i].serverID) {
            EXPECT_EQ(roundedMilliseconds(lines("Gx").back().time), 4000);
        }
    }
    // Three sends gave three sounds although the last was refused, so the sound does not depend on
    // delivery.
    EXPECT_EQ(sounds->played, std::vector<SoundEvent>(3, SoundEvent::imSent));
    // Nothing goes to the chat log from here.
    EXPECT_TRUE(transcripts->imLines.empty());

    // A reply that finds its line gone is consumed and changes nothing.
    client->groupChats().sendToGroupChat("Gx", "gone", {});
    // The line is removed while its request still waits, so the answer below has nothing to
    // update. That answer carries a chat, yet Gx does not enter the record as a created chat
    // would.
    client->groupChats().setGroupChatLines({});
    answer(server::GroupChatState{.chat = chat("Gx")}, tagOf<client::SendToGroupChat>(4));
    EXPECT_FALSE(client->groupChats().groupChats().contains("Gx"));
    EXPECT_TRUE(lines("Gx").empty());

    // A waiting line fails when the connection goes.
    client->groupChats().sendToGroupChat("Gx", "last", {});
    sent<client::SendToGroupChat>(5);
    server.dropConnections();
    ASSERT_TRUE(testing::eventually(
        [&] { return lines("Gx").size() == 1 && lines("Gx")[0].delivery.state() == State::failed; }));
    EXPECT_EQ(lines("Gx")[0].delivery.reason(), "Lost the connection to the server.");

    // Without a connection the line fails at once, keeping the member's style, and nothing is sent or played.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    client->groupChats().sendToGroupChat("Gx", "offline", red);
    // The list was emptied above, so the two lines are "last" and "offline".
    ASSERT_EQ(lines("Gx").size(), 2U);
    EXPECT_EQ(lines("Gx")[1].delivery,
              ChatLineDelivery::failed("Not connected. Reconnecting, try again in a moment."));
    EXPECT_TRUE(lines("Gx")[1].style);
    // Three cases, "gone" and "last" make five sounds and five messages; "offline" adds to neither
    // count.
    EXPECT_EQ(sounds->played.size(), 5U);
    EXPECT_EQ(server.receivedOf<client::SendToGroupChat>().size(), 5U);
}

} // namespace
} // namespace velmorin
