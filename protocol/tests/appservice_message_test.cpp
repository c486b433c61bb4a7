// The server's messages to an app service, through the line framing and alone.
#include "protocol/appservice/service_message.hpp"
#include "protocol/tests/frame_failure.hpp"
#include "protocol/wire/coding/message_coding.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

namespace sm = service_message;
using nlohmann::json;

// Gives the decoder a plain name, so the tests can call it and the failure table can take it as
// its function.
Frame<ServiceMessage> decode(std::string_view line) {
    return LineCodec::decodeServiceMessage(line);
}

// Each line is already in the writer's form, so decoding and encoding again gives it back byte for byte.
TEST(ServiceMessage, EveryCaseRoundTripsThroughTheFrame) {
    // Keys must stand in alphabetical order at each level, "re" among them, since that is the
    // order the writer uses: it follows "ok" but precedes "sent". A line in another order would
    // decode and still fail the comparison. The samples also show that repeated blocks such as
    // [3,3] survive, that a tag may be negative, and that an error keeps a code nobody knows or
    // has none.
    for (
        const std::string line : {
            R"({"serviceWelcome":{"app":"chess","protocolVersion":2,"server":"Velmorin Server 1.4"}})",
            R"({"account":{"account":{"avatar":"🦊","blocks":[],"name":"ada","number":12}},"re":1})",
            R"({"member":{"member":{"account":{"avatar":"🦊","blocks":[3,3],"name":"ada","number":12,"op":true},)"
            R"("presence":{"avatar":"🦊","name":"ada","status":"online"},"profile":{"about":"","avatar":"🦊",)"
            R"("interests":[],"location":"","memberSince":1,"name":"ada","number":12,"status":"online"}}},"re":2})",
            R"({"buddies":{"list":[{"avatar":"🐻","name":"bo","number":3},{"avatar":"🐱","icon":"https://i.example/c",)"
            R"("name":"cy","number":4}],"number":12},"re":3})",
            R"({"buddies":{"list":[],"number":12}})",
            R"({"accountChanged":{"account":{"avatar":"🦊","blocks":[7],"name":"ada","number":12,"restricted":"muted"}}})",
            R"({"accountDeleted":{"number":12}})",
            R"({"presenceChanged":{"number":12,"presence":{"avatar":"🦊","name":"ada","status":"away"}}})",
            R"({"profileChanged":{"number":12}})",
            R"({"challengeAccepted":{"challenge":"c1","game":"blitz","players":[12,3]}})",
            R"({"challengeAccepted":{"challenge":"c2","game":"blitz","players":[],"rated":false}})",
            R"({"recordAsked":{"ask":"a1","number":12,"other":3}})",
            R"({"ok":{},"re":3})",
            R"({"accountDeleted":{"number":12},"re":-1})",
            R"({"re":7,"sent":{"at":1700000000000,"id":"m1","stored":true}})",
            R"({"error":{"code":"noSuchUser","message":"No such member."},"re":4})",
            R"({"error":{"code":"somethingNew","message":"Later."}})",
            R"({"error":{"message":"No."}})",
        }) {
        SCOPED_TRACE(line);
        const auto frame = decode(line);
        // The writer ends its line with a newline that the samples lack. The next check shows that
        // the reader takes a line with or without it.
        EXPECT_EQ(LineCodec::encode(frame.message, frame.tag), line + "\n");
        EXPECT_TRUE(decode(line + "\n").message == frame.message);
    }
}

// The order in which fields are set does not matter: "id" is given first here but "at" is written
// first. Without a tag "re" is left out, as is an unset "rated". Lists keep their order, so
// players 2 and 1 stay that way round.
TEST(ServiceMessage, WrittenForms) {
    EXPECT_EQ(LineCodec::encode(ServiceMessage{server::Ok{}}, 3), "{\"ok\":{},\"re\":3}\n");
    EXPECT_EQ(LineCodec::encode(ServiceMessage{sm::AccountDeleted{12}}),
              "{\"accountDeleted\":{\"number\":12}}\n");
    EXPECT_EQ(LineCodec::encode(ServiceMessage{server::Sent{.id = "m1", .at = 5, .stored = true}}, 7),
              "{\"re\":7,\"sent\":{\"at\":5,\"id\":\"m1\",\"stored\":true}}\n");
    EXPECT_EQ(LineCodec::encode(
                  ServiceMessage{sm::ChallengeAccepted{.challenge = "c", .game = "g", .players = {2, 1}}}),
              "{\"challengeAccepted\":{\"challenge\":\"c\",\"game\":\"g\",\"players\":[2,1]}}\n");
}

// This message has no fields, so whatever its object holds is ignored. It must still be an object:
// null, 1 and "yes" are refused in the table of failures below.
TEST(ServiceMessage, OkReadsFromAnyObject) {
    EXPECT_TRUE(std::holds_alternative<server::Ok>(decode(R"({"ok":{"extra":[1]}})").message));
}

TEST(ServiceMessage, NullOptionalsAreAbsentAndAbsentIsNotFalse) {
    const auto accepted = std::get<sm::ChallengeAccepted>(
        decode(R"({"challengeAccepted":{"challenge":"c","game":"g","players":[1],"rated":null}})").message);
    EXPECT_FALSE(accepted.rated.has_value());
    // Testing an optional directly asks whether it holds a value, not what the value is. A stored
    // false would therefore fail this check, which is how null is shown to read as absent.
    EXPECT_FALSE(
        std::get<server::Sent>(decode(R"({"sent":{"id":"m","at":1,"stored":null}})").message).stored);
    EXPECT_FALSE(std::get<server::Error>(decode(R"({"error":{"message":"m","code":null}})").message).code);
    EXPECT_FALSE((ServiceMessage{server::Sent{.id = "m", .at = 1}} ==
                  ServiceMessage{server::Sent{.id = "m", .at = 1, .stored = false}}));
}

// Works on parsed JSON without the line framing. The tag "re" is not counted as a message name, so
// it may stand beside "ok". Two names, or one that is unknown, give an empty result here, where
// the framing reports an error with its detail.
TEST(ServiceMessage, DecodingAloneNeedsExactlyOneCaseName) {
    const auto ok = coding::decodeMessage<ServiceMessage>(json::parse(R"({"re":3,"ok":{}})"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(std::holds_alternative<server::Ok>(*ok));
    EXPECT_FALSE(coding::decodeMessage<ServiceMessage>(json::parse(R"({"ok":{},"sent":{"id":"m","at":1}})")));
    EXPECT_FALSE(coding::decodeMessage<ServiceMessage>(json::parse(R"({"nope":{}})")));
}

TEST(ServiceMessage, FailuresCarryTheExactDetail) {
    // Builds the expected error from the tag and the detail text. A tag that was read is carried
    // even when the message itself fails, as with 8 for the incomplete "sent"; a tag that is no
    // integer leaves the error without one.
    const auto malformed = [](std::optional<int64_t> tag, std::string detail) {
        return FrameError::malformed(tag, std::move(detail));
    };
    // The detail begins with the message name once that is known, and then depends on the kind of
    // failure. A wrong type gives the full path, with list positions written as "Index 1". A
    // missing key gives only its own name, so "avatar" appears without the list it was missing
    // from. A value of the right type that does not fit, such as the number 1.5 or the status
    // "busy", gives just "invalid". Names found in excess are listed in order, without "re".
    testing::expectFrameFailures(
        decode,
        {
            {R"({"re":"7","ok":{}})", malformed(std::nullopt, "\"re\" must be an integer")},
            // The asking direction's tag is an ordinary key in a message line.
            {R"({"id":1,"ok":{}})",
             malformed(std::nullopt, R"(expected exactly one message name, found ["id", "ok"])")},
            {R"({"re":2,"ok":{},"sent":{"id":"m","at":1}})",
             malformed(2, R"(expected exactly one message name, found ["ok", "sent"])")},
            {R"({"re":5,"welcome":{}})", FrameError::unknownMessage(5, "welcome")},
            {R"({"ok":null})", malformed(std::nullopt, "ok: wrong type for \"ok\"")},
            {R"({"ok":1})", malformed(std::nullopt, "ok: wrong type for \"ok\"")},
            {R"({"ok":"yes"})", malformed(std::nullopt, "ok: wrong type for \"ok\"")},
            {R"({"re":8,"sent":{"id":"m"}})", malformed(8, "sent: missing \"at\"")},
            {R"({"buddies":{"number":1,"list":"bo"}})",
             malformed(std::nullopt, "buddies: wrong type for \"buddies.list\"")},
            {R"({"buddies":{"number":1,"list":[{"number":3,"name":"bo"}]}})",
             malformed(std::nullopt, "buddies: missing \"avatar\"")},
            {R"({"challengeAccepted":{"challenge":"c","game":"g","players":[1,"2"]}})",
             malformed(std::nullopt,
                       "challengeAccepted: wrong type for \"challengeAccepted.players.Index 1\"")},
            {R"({"presenceChanged":{"number":1,"presence":{"name":"a","avatar":"b","status":"busy"}}})",
             malformed(std::nullopt, "presenceChanged: invalid")},
            {R"({"account":{"account":{"number":1.5,"name":"a","avatar":"b","blocks":[]}}})",
             malformed(std::nullopt, "account: invalid")},
            {R"({"error":{"message":"m","code":7}})",
             malformed(std::nullopt, "error: wrong type for \"error.code\"")},
        });
}

} // namespace
} // namespace velmorin
