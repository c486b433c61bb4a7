// Reports with their evidence and the operators' admin requests against the loopback server: which
// lines may back a report, what a report leaves out, and what each admin completion hears.
#include "clientkit/tests/outside_pieces.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::RequestTest;

// What a request hears when the connection goes while it waits, and what a report hears when asked
// without one. Admin requests made without a connection hear "Not connected." instead.
constexpr const char* lost = "Lost the connection to the server.";

// Takes microseconds so that tests can place a time between two milliseconds and check the
// rounding in evidence.
Date at(std::chrono::microseconds since1970) {
    return Date(since1970);
}

ChatLine line(std::string from, std::string text, ChatLine::Kind kind, Date time) {
    return ChatLine::make({.from = std::move(from), .text = std::move(text), .kind = kind, .time = time});
}

// Everything but the id is fixed, so two proofs with the same id compare equal and a test can
// build the expected one afresh.
ReportProof proof(std::string id) {
    return ReportProof{
        .id = std::move(id), .at = 5, .payload = "p", .key = "k", .commitment = "c", .stamp = "s"};
}

// For checks that only care which lines were chosen and in what order; times, senders and proofs
// are compared elsewhere.
std::vector<std::string> texts(const std::vector<ReportedLine>& lines) {
    std::vector<std::string> found;
    for (const ReportedLine& reported : lines) {
        found.push_back(utf8Of(reported.text));
    }
    return found;
}

using OperatorRequestTest = RequestTest;

// This server announces topic rooms and a gallery. With the plain fixture a report drops its room
// and its share, and here both are sent.
class ReportToAFullServerTest : public RequestTest {
protected:
    ReportToAFullServerTest()
        : RequestTest(testing::LoopbackServer::Options::withCapabilities({"topicRooms", "gallery"})) {}
};

TEST_F(OperatorRequestTest, IMEvidenceComesFromTheNewestNameAndHoldsOnlyWhatWasSaid) {
    ChatLine franked = line("Moss", "signed", ChatLine::Kind::message, at(1'500us));
    franked.proof = proof("f1");
    const std::vector<ChatLine> lines{
        line("Moss", "old", ChatLine::Kind::message, at(1'000us)),
        line("", "Moss signed on", ChatLine::Kind::system, at(1'100us)),
        franked,
        line("Moss", "away for lunch", ChatLine::Kind::autoResponse, at(1'499us)),
        line("Moss", "", ChatLine::Kind::buzz, at(2'000us)),
        line("", "You were warned", ChatLine::Kind::warning, at(2'100us)),
        line("Ada", "hi", ChatLine::Kind::message, at(-1'500us)),
    };
    // The lines are stored under the newest name only, so a lookup by an older name finds them
    // just by following the renames.
    client->conversations().setConversations({{"moss-now", lines}});
    // Renamed twice: moss, then moss-mid, then moss-now.
    client->conversations().setRenamedKeys({{"moss", "moss-mid"}, {"moss-mid", "moss-now"}});

    // "MOSS" is matched without regard to case and then followed through moss-mid to moss-now.
    // Messages and automatic replies stay, while system lines, buzzes and warnings drop out. Times
    // become whole milliseconds, rounded to the nearest with halves away from zero: 1499 us gives
    // 1, 1500 us gives 2 and -1500 us gives -2. The order is that of the conversation and not of
    // the times, so Ada's line stays last.
    const std::vector<ReportedLine> all =
        client->conversations().evidence("MOSS", Conversations::evidenceLines);
    EXPECT_EQ(all, (std::vector<ReportedLine>{
                       {.from = "Moss", .text = "old", .at = 1},
                       {.from = "Moss", .text = "signed", .at = 2, .proof = proof("f1")},
                       {.from = "Moss", .text = "away for lunch", .at = 1},
                       {.from = "Ada", .text = "hi", .at = -2},
                   }));
    // Carrying a proof does not make a line verified; the flag stays false even for the line with
    // proof f1.
    for (const ReportedLine& reported : all) {
        EXPECT_FALSE(reported.verified);
    }
    // The newest ones, oldest first.
    EXPECT_EQ(texts(client->conversations().evidence("moss-mid", 2)),
              (std::vector<std::string>{"away for lunch", "hi"}));
    // The limit of two above is counted after filtering: the warning between the two lines
    // returned takes no place. A limit of zero or below gives an empty list, and so does a name
    // without a conversation.
    EXPECT_TRUE(client->conversations().evidence("moss", 0).empty());
    EXPECT_TRUE(client->conversations().evidence("moss", -3).empty());
    EXPECT_TRUE(client->conversations().evidence("fern", 20).empty());
}

TEST_F(OperatorRequestTest, ARenameChainThatLoopsStillEnds) {
    client->conversations().setConversations(
        {{"b", {line("B", "from b", ChatLine::Kind::message, at(1ms))}},
         {"c", {line("C", "from c", ChatLine::Kind::message, at(1ms))}}});
    // Ten is an even number of steps, so a loop of two names ends where it began. Name a has no
    // conversation and yields nothing, while b finds its own lines. An odd number would swap these
    // two results. The name c is renamed to itself and stays put.
    client->conversations().setRenamedKeys({{"a", "b"}, {"b", "a"}, {"c", "c"}});
    // The walk gives up after ten steps: from a it ends back at a, from b at b.
    EXPECT_TRUE(client->conversations().evidence("a", 20).empty());
    EXPECT_EQ(texts(client->conversations().evidence("b", 20)), std::vector<std::string>{"from b"});
    EXPECT_EQ(texts(client->conversations().evidence("C", 20)), std::vector<std::string>{"from c"});
}

TEST_F(OperatorRequestTest, RoomAndGroupChatEvidenceHoldOnlyMembersMessages) {
    ChatLine withProof = line("Moss", "proved", ChatLine::Kind::message, at(3ms));
    withProof.proof = proof("f2");
    // The same lines serve the room and the group chat. The automatic reply is left out in both,
    // although evidence from a one-to-one conversation keeps it.
    const std::vector<ChatLine> lines{
        line("Moss", "one", ChatLine::Kind::message, at(1ms)),
        line("VELMORIN", "rules", ChatLine::Kind::message, at(2ms)),
        line("", "Moss joined", ChatLine::Kind::system, at(2ms)),
        line("Moss", "away", ChatLine::Kind::autoResponse, at(2ms)),
        withProof,
        line("Fern", "two", ChatLine::Kind::message, at(4ms)),
    };
    JoinedRooms rooms;
    // The room is stored under its lower-case key while its shown name has capitals. The lookup
    // with "TEA ROOM" below succeeds only because the case is folded first.
    rooms.emplace("tea room", JoinedRoom(RoomInfo{.name = "Tea Room"}, {})).first->second.log = lines;
    client->rooms().setRooms(std::move(rooms));
    client->groupChats().setGroupChatLines({{"GC-1", lines}});

    struct Case {
        const char* what;
        std::function<std::vector<ReportedLine>(int64_t)> evidence;
    };
    const Case cases[] = {
        {"room", [&](int64_t limit) { return client->rooms().roomEvidence("TEA ROOM", limit); }},
        {"group chat", [&](int64_t limit) { return client->groupChats().groupChatEvidence("GC-1", limit); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The host set further down stays on the client, so it has to be cleared at the start of
        // each case. While no host is known, the line from VELMORIN counts like any member's.
        client->operators().setHost(std::nullopt);
        EXPECT_EQ(texts(test.evidence(20)), (std::vector<std::string>{"one", "rules", "proved", "two"}));
        // The service's own account is never evidence, whatever the case of its name.
        client->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
        // With the host known, "rules" disappears although its sender is written VELMORIN and the
        // account Velmorin. Proofs and whole-millisecond times are carried over as they are in
        // conversations.
        const auto found = test.evidence(20);
        EXPECT_EQ(found, (std::vector<ReportedLine>{{.from = "Moss", .text = "one", .at = 1},
                                                    {.from = "Moss", .text = "proved", .at = 3},
                                                    {.from = "Fern", .text = "two", .at = 4}}));
        EXPECT_EQ(texts(test.evidence(2)), (std::vector<std::string>{"proved", "two"}));
    }
    // Group chats are found by their id exactly as the server gave it.
    EXPECT_TRUE(client->groupChats().groupChatEvidence("gc-1", 20).empty());
    EXPECT_TRUE(client->rooms().roomEvidence("Lobby", 20).empty());
}

TEST_F(OperatorRequestTest, AReportLeavesOutWhatIsEmptyAndWhatTheServerCannotTake) {
    std::vector<std::optional<std::string>> answers;
    const auto done = [&](const testing::RefusalText& error) { answers.push_back(error); };
    client->operators().report("Moss", ReportReason::harassment, "", {}, "Tea Room", "share-1", done);
    const auto [bare, tag] = sent<client::Report>();
    // The empty note, the empty evidence, and the room and share this server has no support for
    // are all missing from the message. Only the name and the reason remain.
    EXPECT_EQ(bare, (client::Report{.name = "Moss", .reason = ReportReason::harassment}));
    // An answer finds its request by this tag, so without one the answers below could not reach
    // the callback.
    ASSERT_TRUE(tag);

    // Another answer is not the report's and ends it with the session's sentence; a refusal is, and goes
    // to the caller alone.
    answer(server::Pong{}, *tag);
    EXPECT_EQ(answers,
              std::vector<std::optional<std::string>>{std::string(ChatClient::unreadableAnswerText)});
    answers.clear();
    client->operators().report("Moss", ReportReason::harassment, "", {}, std::nullopt, std::nullopt, done);
    // Messages are counted from one within their own type, so the 2 means the second report of
    // this test.
    answer(server::Error{.message = "You reported Moss already.", .code = ErrorCode::slowDown},
           tagOf<client::Report>(2));
    EXPECT_EQ(answers, std::vector<std::optional<std::string>>{"You reported Moss already."});
    // The refusal went to the callback, so it must not appear as the session's general error as
    // well.
    EXPECT_FALSE(client->lastError());

    const std::vector<ReportedLine> evidence{{.from = "Moss", .text = "go away", .at = 5}};
    client->operators().report("Moss", ReportReason::spam, "buy now", evidence, std::nullopt, std::nullopt,
                               done);
    EXPECT_EQ(sent<client::Report>(3).first,
              (client::Report{
                  .name = "Moss", .reason = ReportReason::spam, .note = "buy now", .evidence = evidence}));
    // A plain Ok is success for a report, and the callback hears it as an absent error. The list
    // then holds two entries, because it was last cleared before the refusal.
    answer(server::Ok{}, tagOf<client::Report>(3));
    EXPECT_EQ(answers.back(), std::nullopt);
    EXPECT_EQ(answers.size(), 2U);
}

TEST_F(ReportToAFullServerTest, AServerWithRoomsAndAGalleryGetsTheRoomAndTheShare) {
    // A note of a single space is sent unchanged; only an empty one is left out. The empty
    // callback shows that a caller need not listen for the outcome.
    client->operators().report("Moss", ReportReason::other, " ", {}, "Tea Room", "share-1", {});
    EXPECT_EQ(sent<client::Report>().first, (client::Report{.name = "Moss",
                                                            .reason = ReportReason::other,
                                                            .note = " ",
                                                            .room = "Tea Room",
                                                            .share = "share-1"}));
    // A report may be about a share alone. The name is then sent as an empty string and no room is
    // given.
    client->operators().report("", ReportReason::inappropriate, "", {}, std::nullopt, "share-2", {});
    EXPECT_EQ(sent<client::Report>(2).first,
              (client::Report{.name = "", .reason = ReportReason::inappropriate, .share = "share-2"}));
}

TEST_F(OperatorRequestTest, AdminRequestsNeedASignedOnSession) {
    server.dropConnections();
    // The client notices the loss on its own time. Asking before it reaches this state would test
    // a request that still looks connected.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    // The first round runs while the client is reconnecting. The sign-off at the end of that round
    // sets up the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "reconnecting" : "signed off");
        // Both callbacks write to this list, which lives for one round only. That works because
        // the refusals arrive before admin returns, and the check below relies on it by not
        // waiting.
        std::vector<std::string> heard;
        client->operators().admin(AdminQuery{.kind = "reports"}, [&](const Answer<AdminData>& answer) {
            heard.push_back(std::string("query: ") +
                            (refusalOf(answer) ? refusalOf(answer)->sent() : "data"));
        });
        client->operators().admin(AdminAction{.kind = "ban", .target = "Moss", .password = "secret"},
                                  [&](const Answer<AdminActionResult>& answer) {
                                      heard.push_back(
                                          std::string("action: ") +
                                          (refusalOf(answer) ? refusalOf(answer)->sent() : "result"));
                                  });
        // At once, not later.
        EXPECT_EQ(heard, (std::vector<std::string>{"query: Not connected.", "action: Not connected."}));
        client->signOff();
    }
    // A refused request must not be kept and sent later, least of all the ban, which carries a
    // password.
    EXPECT_TRUE(server.receivedOf<client::AdminQueryMessage>().empty());
    EXPECT_TRUE(server.receivedOf<client::AdminActionMessage>().empty());
}

TEST_F(OperatorRequestTest, AnAdminQueryHandsBackTheDataOrTheRefusal) {
    std::vector<Answer<AdminData>> answers;
    const auto done = [&](const Answer<AdminData>& answer) { answers.push_back(answer); };
    const AdminQuery query{.kind = "members", .text = "mo", .limit = 500};
    client->operators().admin(query, done);
    const auto [message, tag] = sent<client::AdminQueryMessage>();
    EXPECT_EQ(message.query, query);
    ASSERT_TRUE(tag);
    // Ok means success for a report, but a query needs data. An Ok for a query therefore ends as
    // an unreadable answer and not as an empty result.
    answer(server::Ok{}, *tag);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], Answer<AdminData>(Refusal{Sentence::words(ChatClient::unreadableAnswerText)}));
    answers.clear();
    client->operators().admin(query, done);
    const AdminData data{.categories = std::vector<std::string>{"Chat", "Games"}};
    answer(server::AdminDataMessage{.data = data}, tagOf<client::AdminQueryMessage>(2));
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], Answer<AdminData>(data));

    client->operators().admin(query, done);
    answer(server::Error{.message = "Operators only."}, tagOf<client::AdminQueryMessage>(3));
    ASSERT_EQ(answers.size(), 2U);
    // Refusal::said marks the server's own words, while the unreadable answer above is made with
    // Sentence::words. The list was not cleared after the data, so this refusal is the second
    // entry.
    EXPECT_EQ(answers[1], Answer<AdminData>(Refusal::said("Operators only.")));
    EXPECT_FALSE(client->lastError());
}

using ActionAnswer = Answer<AdminActionResult>;

TEST_F(OperatorRequestTest, ARefusedOperatorPasswordSaysWhatToType) {
    // The shared start of the session's sentence. What follows depends on the action: a password
    // reset adds who gets a new password, and the others end with a full stop.
    const std::string wrong = "That isn't your password. Enter the one you sign on with";
    struct Case {
        AdminAction action;
        std::optional<ErrorCode> code;
        std::string expected;
    };
    // The session's sentence needs both an action that takes the operator's password and the code
    // badCredentials. Reset, ban and a report resolved with "suspend" qualify, while "warn" and
    // "kick" do not. Another code, or none, leaves the server's text as it came. A reset without a
    // target says "their" where the name would stand.
    const Case cases[] = {
        {{.kind = "resetPassword", .target = "Moss", .password = "pw"},
         ErrorCode::badCredentials,
         wrong + "; Velmorin makes Moss's new one."},
        {{.kind = "resetPassword", .password = "pw"},
         ErrorCode::badCredentials,
         wrong + "; Velmorin makes their new one."},
        {{.kind = "ban", .target = "Moss", .password = "pw"}, ErrorCode::badCredentials, wrong + "."},
        {AdminAction::resolveReport(3, "suspend", 7, "", ""), ErrorCode::badCredentials, wrong + "."},
        // Nothing to do with the operator's password: the server's own words.
        {AdminAction::resolveReport(3, "warn", 0, "", ""), ErrorCode::badCredentials, "Bad credentials."},
        {{.kind = "kick", .target = "Moss"}, ErrorCode::badCredentials, "Bad credentials."},
        {{.kind = "resetPassword", .target = "Moss", .password = "pw"},
         ErrorCode::noSuchUser,
         "Bad credentials."},
        {{.kind = "resetPassword", .target = "Moss", .password = "pw"}, std::nullopt, "Bad credentials."},
    };
    // Runs on through all cases, because sent messages are counted from one over the whole test.
    // The list of answers, in contrast, starts empty for each case.
    std::size_t n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.action.kind + " " + test.action.target.value_or("(no target)"));
        std::vector<ActionAnswer> answers;
        client->operators().admin(test.action,
                                  [&](const ActionAnswer& answer) { answers.push_back(answer); });
        const auto [message, tag] = sent<client::AdminActionMessage>(++n);
        // The password goes with the action.
        EXPECT_EQ(message.action, test.action);
        ASSERT_TRUE(tag);
        answer(server::Error{.message = "Bad credentials.", .code = test.code}, *tag);
        ASSERT_EQ(answers.size(), 1U);
        const auto* refusal = std::get_if<Refusal>(&answers[0]);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->reason.sent(), test.expected);
        // The target's name is a piece of its own in the session's sentence, which is otherwise the
        // session's words; the server's words are outside text whole.
        const std::vector<std::string> outside = testing::outsidePieces(refusal->shown());
        // Three outcomes are possible. The reset for Moss has the name as its one outside piece.
        // The ban also targets Moss, but its sentence does not mention the name, so it has no
        // outside piece. Where the server's words are used, the whole text is one piece.
        const bool named = test.expected.find("Moss's") != std::string::npos;
        const bool own = test.expected.starts_with(wrong);
        EXPECT_EQ(outside, named ? std::vector<std::string>{"Moss"}
                           : own ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Bad credentials."});
    }
    EXPECT_FALSE(client->lastError());
}

TEST_F(OperatorRequestTest, AnActionHandsBackTheResultAndItsCodes) {
    std::vector<ActionAnswer> answers;
    const auto done = [&](const ActionAnswer& answer) { answers.push_back(answer); };
    client->operators().admin(AdminAction{.kind = "createInvites", .count = 2}, done);
    // An action must be answered with its result. A bare Ok is handed on as a refusal, even though
    // it sounds like success.
    answer(server::Ok{}, tagOf<client::AdminActionMessage>());
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<Refusal>(answers[0]));
    answers.clear();
    client->operators().admin(AdminAction{.kind = "createInvites", .count = 2}, done);
    answer(server::AdminDone{.message = "Made 2 codes.", .codes = std::vector<std::string>{"AB", "CD"}},
           tagOf<client::AdminActionMessage>(2));
    // This action's answer carries no codes, and the result holds an empty list for them. The
    // answer to the invites is still in the list, so both results are compared together and in
    // order.
    client->operators().admin(AdminAction{.kind = "kick", .target = "Moss"}, done);
    answer(server::AdminDone{.message = "Kicked Moss."}, tagOf<client::AdminActionMessage>(3));
    EXPECT_EQ(answers, (std::vector<ActionAnswer>{AdminActionResult{"Made 2 codes.", {"AB", "CD"}},
                                                  AdminActionResult{"Kicked Moss.", {}}}));
}

TEST_F(OperatorRequestTest, RequestsWhoseAnswerCanNoLongerComeEndOnce) {
    std::vector<std::string> heard;
    // Three requests of different kinds are left waiting together. The texts "-", "data!" and
    // "result!" would show up only if one of them were wrongly answered with success.
    client->operators().report(
        "Moss", ReportReason::spam, "", {}, std::nullopt, std::nullopt,
        [&](const testing::RefusalText& error) { heard.push_back("report: " + error.value_or("-")); });
    client->operators().admin(AdminQuery{.kind = "reports"}, [&](const Answer<AdminData>& answer) {
        heard.push_back(std::string("query: ") + (refusalOf(answer) ? refusalOf(answer)->sent() : "data!"));
    });
    client->operators().admin(AdminAction{.kind = "kick", .target = "Moss"}, [&](const ActionAnswer& answer) {
        heard.push_back(std::string("action: ") +
                        (refusalOf(answer) ? refusalOf(answer)->sent() : "result!"));
    });
    // The returned message is not needed. The call makes sure the last request has gone out before
    // the connection is dropped, so that all three are waiting for answers.
    sent<client::AdminActionMessage>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return heard.size() == 3; }));
    // Keeps the event loop running a little longer after the third callback. A request that ended
    // twice would add a fourth entry in that time and fail the comparison.
    QTest::qWait(50);
    // The order in which waiting requests end is not part of the rule, so the list is sorted
    // before it is compared.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{std::string("action: ") + lost, std::string("query: ") + lost,
                                               std::string("report: ") + lost}));

    // A report asked without a connection is not sent, and its caller still hears why.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    heard.clear();
    client->operators().report(
        "Moss", ReportReason::spam, "", {}, std::nullopt, std::nullopt,
        [&](const testing::RefusalText& error) { heard.push_back("report: " + error.value_or("-")); });
    // This waits for the callback, unlike the admin test, which expects its refusal before the
    // call returns.
    ASSERT_TRUE(testing::eventually([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard.front(), std::string("report: ") + lost);
    // The one report counted here is the first, which was sent before the connection dropped. The
    // second never reached the server.
    EXPECT_EQ(server.receivedOf<client::Report>().size(), 1U);
}

} // namespace
} // namespace velmorin
