// Requests of an app service to the server, through the line framing.
#include "protocol/appservice/service_request.hpp"
#include "protocol/tests/frame_failure.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

namespace rq = service_request;

// Gives back the frame with its message and optional tag. It takes one string view, so the failure
// table below can call it by name for each of its lines.
Frame<ServiceRequest> decodeRequest(std::string_view line) {
    return LineCodec::decodeServiceRequest(line);
}

// Each line is already in the writer's form, so decoding and encoding again gives it back byte for byte.
TEST(ServiceRequest, EveryCaseRoundTripsThroughTheFrame) {
    // Adjacent raw literals with no comma between them join into one string, so the sendIM entry
    // is two literals but a single line. A new entry must have its keys sorted at every level and
    // its unset fields left out, because the encoder writes them that way and the comparison is
    // exact.
    for (
        const std::string line : {
            R"({"lookup":{}})",
            R"({"id":3,"lookup":{"name":"ada"}})",
            R"({"lookup":{"number":12}})",
            R"({"setActivity":{"activity":{"app":"chess","detail":"move 4","kind":"playing","title":"Chess",)"
            R"("url":"https://chess.example/g/1"},"number":4}})",
            R"({"sendIM":{"action":{"app":"chess","label":"Play","url":"https://chess.example/c/9"},"from":1,)"
            R"("text":"Your move","to":2}})",
            R"({"report":{"about":12,"evidence":[{"at":5,"from":"bo","proof":{"at":5,"commitment":"c","id":"m",)"
            R"("key":"k","payload":"p","stamp":"s"},"text":"hi"}],"from":7,"note":"rude","place":"table 3",)"
            R"("reason":"harassment"}})",
            R"({"describe":{}})",
            R"({"describe":{"blurb":"Play chess","emoji":"♟️","games":[{"emoji":"♞","id":"blitz","name":"Blitz",)"
            R"("rated":true}],"label":"Chess","name":"Chess Club"}})",
            R"({"challengeTable":{"challenge":"c1","url":"https://chess.example/t/1"}})",
            R"({"challengeTable":{"challenge":"c2","problem":"full"}})",
            R"({"record":{"ask":"a1","games":[]}})",
            R"({"record":{"ask":"a2","games":[{"draws":0,"game":"blitz","last":1700000000000,"losses":2,)"
            R"("name":"Blitz","wins":3}]}})",
            R"({"getMember":{"name":"ada"},"id":-4})",
            R"({"getBuddies":{"number":12},"id":9})",
            R"({"setPage":{"number":5}})",
            R"({"setPage":{"number":5,"url":"https://chess.example/u/5"}})",
            R"({"id":0,"setWaiting":{"pictures":0}})",
            R"({"noteProblem":{"kind":"abuse","number":-2,"text":""}})",
        }) {
        SCOPED_TRACE(line);
        const auto frame = decodeRequest(line);
        // The tag is passed back in because it travels in the frame and not in the message. The
        // encoder ends the line with a newline that the listed text lacks.
        EXPECT_EQ(LineCodec::encode(frame.message, frame.tag), line + "\n");
        // A line decodes to the same message with or without its closing newline, so the encoder's
        // output can be fed straight back to the decoder.
        EXPECT_TRUE(decodeRequest(line + "\n").message == frame.message);
    }
}

TEST(ServiceRequest, TagIsReadUnderIdAndSortsAmongTheNames) {
    const auto untagged = decodeRequest(R"({"getBuddies":{"number":12}})");
    EXPECT_EQ(untagged.tag, std::nullopt);
    EXPECT_EQ(std::get<rq::GetBuddies>(untagged.message).number, 12);
    // Reading does not depend on key order: here the id stands before the name, although the
    // writer would put it after.
    EXPECT_EQ(decodeRequest(R"({"id":9,"getBuddies":{"number":12}})").tag, 9);
    // The tag has no fixed place in the output. "getBuddies" sorts before "id" and "id" before
    // "lookup", so the same key comes second here and first in the next check.
    EXPECT_EQ(LineCodec::encode(ServiceRequest{rq::GetBuddies{12}}, 9),
              "{\"getBuddies\":{\"number\":12},\"id\":9}\n");
    EXPECT_EQ(LineCodec::encode(ServiceRequest{rq::Lookup{.name = "ada"}}, 3),
              "{\"id\":3,\"lookup\":{\"name\":\"ada\"}}\n");
}

TEST(ServiceRequest, PayloadKeysAreSortedAndSlashesStay) {
    // The fields are set in the order from, about, reason, note but come out alphabetically. JSON
    // also allows a slash to be written with a backslash before it; the encoder leaves it bare.
    // The unset evidence and place leave no key.
    const ServiceRequest report =
        rq::Report{.from = 7, .about = 12, .reason = ReportReason::spam, .note = "a/b"};
    EXPECT_EQ(LineCodec::encode(report),
              "{\"report\":{\"about\":12,\"from\":7,\"note\":\"a/b\",\"reason\":\"spam\"}}\n");
}

TEST(ServiceRequest, EmptyEvidenceIsNotAbsentEvidence) {
    const rq::Report absent{.from = 7, .about = 12, .reason = ReportReason::other};
    // The copy differs from absent in its evidence alone, so the inequality at the end can come
    // from nothing else.
    rq::Report empty = absent;
    empty.evidence = std::vector<ReportedLine>{};
    EXPECT_EQ(LineCodec::encode(ServiceRequest{empty}),
              "{\"report\":{\"about\":12,\"evidence\":[],\"from\":7,\"reason\":\"other\"}}\n");
    const auto back = std::get<rq::Report>(decodeRequest(LineCodec::encode(ServiceRequest{empty})).message);
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(back.evidence.has_value());
    EXPECT_TRUE(back.evidence->empty());
    EXPECT_FALSE(ServiceRequest{absent} == ServiceRequest{empty});
}

TEST(ServiceRequest, NullOptionalsAndUnknownKeysLeaveNothingBehind) {
    // A null for an optional field reads as if the key were missing, and encoding then drops the
    // key instead of writing null. A required field given null is refused, as the setPage case in
    // the failure table shows.
    const auto cleared = decodeRequest(R"({"setActivity":{"number":4,"activity":null}})");
    EXPECT_FALSE(std::get<rq::SetActivity>(cleared.message).activity.has_value());
    EXPECT_EQ(LineCodec::encode(cleared.message), "{\"setActivity\":{\"number\":4}}\n");

    // Unknown keys are skipped at both depths, "colour" in the payload and "x" inside a game, and
    // the message keeps no trace of them to write back.
    const auto described =
        decodeRequest(R"({"describe":{"colour":"#ff0000","games":[{"id":"g","name":"G","x":1}]}})");
    EXPECT_EQ(LineCodec::encode(described.message),
              "{\"describe\":{\"games\":[{\"id\":\"g\",\"name\":\"G\"}]}}\n");
}

TEST(ServiceRequest, EqualityIsPerCaseAndPerField) {
    EXPECT_TRUE((ServiceRequest{rq::Lookup{.number = 1}} == ServiceRequest{rq::Lookup{.number = 1}}));
    // Both hold number 1, but they are different cases of the variant, and that alone makes them
    // unequal.
    EXPECT_FALSE((ServiceRequest{rq::Lookup{.number = 1}} == ServiceRequest{rq::GetMember{.number = 1}}));
    // An empty url is a value and differs from no url. The extra parentheses are needed: the comma
    // inside the braces would otherwise split the macro's argument.
    EXPECT_FALSE(
        (ServiceRequest{rq::SetPage{.number = 1}} == ServiceRequest{rq::SetPage{.number = 1, .url = ""}}));
}

TEST(ServiceRequest, FailuresCarryTheExactDetail) {
    // Builds the expected error. The tag is nullopt both when the line has no id and when its id
    // is not an integer, so such a failure cannot be matched to a request.
    const auto malformed = [](std::optional<int64_t> tag, std::string detail) {
        return FrameError::malformed(tag, std::move(detail));
    };
    // The number of names is checked before the names themselves: "re" with "ok" is reported as
    // two names, while "ok" alone is an unknown message. Names are case-sensitive, and found names
    // are listed sorted. A wrong type is reported with its full path, with array places counted
    // from zero as "Index 1", but a missing key by its bare name even inside evidence. A value of
    // the right JSON type that does not fit gives just "invalid": an unlisted reason word, 1.5 for
    // an integer, or 9223372036854775808, one more than int64_t holds.
    testing::expectFrameFailures(
        decodeRequest,
        {
            {"lookup", malformed(std::nullopt, "not a JSON object")},
            {R"(["lookup"])", malformed(std::nullopt, "not a JSON object")},
            {R"({"id":"3","lookup":{}})", malformed(std::nullopt, "\"id\" must be an integer")},
            {R"({"id":2.5,"lookup":{}})", malformed(std::nullopt, "\"id\" must be an integer")},
            {R"({"id":5})", malformed(5, "expected exactly one message name, found []")},
            // The answering direction's tag is an ordinary key in a request line.
            {R"({"re":3,"ok":{}})",
             malformed(std::nullopt, R"(expected exactly one message name, found ["ok", "re"])")},
            {R"({"id":2,"lookup":{},"getMember":{}})",
             malformed(2, R"(expected exactly one message name, found ["getMember", "lookup"])")},
            {R"({"id":4,"Lookup":{}})", FrameError::unknownMessage(4, "Lookup")},
            {R"({"ok":{}})", FrameError::unknownMessage(std::nullopt, "ok")},
            {R"({"sendIM":{"from":1,"to":2}})", malformed(std::nullopt, "sendIM: missing \"text\"")},
            {R"({"id":6,"sendIM":{"from":1,"to":"2","text":"x"}})",
             malformed(6, "sendIM: wrong type for \"sendIM.to\"")},
            {R"({"setPage":{"number":null}})",
             malformed(std::nullopt, "setPage: wrong type for \"setPage.number\"")},
            {R"({"getBuddies":[]})", malformed(std::nullopt, "getBuddies: wrong type for \"getBuddies\"")},
            {R"({"record":{"ask":"a","games":null}})",
             malformed(std::nullopt, "record: wrong type for \"record.games\"")},
            {R"({"report":{"from":1,"about":2,"reason":"spam","evidence":[{"from":"a","text":"t"},{"from":"b","text":5}]}})",
             malformed(std::nullopt, "report: wrong type for \"report.evidence.Index 1.text\"")},
            {R"({"report":{"from":1,"about":2,"reason":"spam","evidence":[{"from":"a"}]}})",
             malformed(std::nullopt, "report: missing \"text\"")},
            {R"({"describe":{"games":[{"id":"g","name":"G","rated":"yes"}]}})",
             malformed(std::nullopt, "describe: wrong type for \"describe.games.Index 0.rated\"")},
            {R"({"id":1,"report":{"from":1,"about":2,"reason":"rude"}})", malformed(1, "report: invalid")},
            {R"({"report":{"from":1,"about":2,"reason":"Spam"}})",
             malformed(std::nullopt, "report: invalid")},
            {R"({"id":7,"getBuddies":{"number":1.5}})", malformed(7, "getBuddies: invalid")},
            {R"({"getBuddies":{"number":9223372036854775808}})",
             malformed(std::nullopt, "getBuddies: invalid")},
        });
}

} // namespace
} // namespace velmorin
