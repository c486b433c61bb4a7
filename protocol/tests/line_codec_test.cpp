/*
 * Pins the exact text LineCodec writes and the exact errors it throws. Encoding turns a message
 * variant and an optional integer tag into one JSON object and a newline; decoding takes the line
 * without that newline and returns the tag and message, or throws a FrameError. Client lines carry
 * the tag under "id", server lines under "re". Refused server lines are rows of one table, run by
 * a parameterised test that compares the whole error. The message set in namespace other goes
 * through the templated encodeFrame and decodeFrame.
 */
#include "protocol/wire/line_codec.hpp"

#include "protocol/wire/coding/frame_coding.hpp"

#include "protocol/records/coding/decode_error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmorin {

// A message set of its own, as another protocol framed the same way declares one.
namespace other {
// The string given to field() is the JSON key and the member pointer says where its value lives,
// so a `who` of "app" is written as {"who":"app"}.
struct Hello {
    std::string who;
    static constexpr auto fields() { return Fields{field("who", &Hello::who)}; }
};
struct Bye {
    static constexpr auto fields() { return Fields{}; }
};
using Cases = CaseTable<Tagging::request, Case<"hello", Hello>, Case<"bye", Bye>>;
using Message = Cases::Message;
} // namespace other

// Leads from the variant type alone to its case table, which holds the names and the kind of tag.
// It has to stand outside namespace other, and before the first use that would instantiate it.
template <> struct MessageSetOf<other::Message> { using Cases = other::Cases; };

namespace {

TEST(LineCodec, UntaggedPingIsItsNameWithAnEmptyObject) {
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::Ping{}}), "{\"ping\":{}}\n");
    EXPECT_EQ(LineCodec::encode(ServerMessage{server::Pong{}}), "{\"pong\":{}}\n");
}

TEST(LineCodec, TagSortsAmongTheTopLevelKeys) {
    // The tag has no fixed place in the line: "id" sorts before "ping" but after "getStats".
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::Ping{}}, 5), "{\"id\":5,\"ping\":{}}\n");
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::GetStats{}}, 5), "{\"getStats\":{},\"id\":5}\n");
    EXPECT_EQ(LineCodec::encode(ServerMessage{server::Ok{}}, -3), "{\"ok\":{},\"re\":-3}\n");
    EXPECT_EQ(
        LineCodec::encode(ServerMessage{server::Error{.message = "no"}}, std::numeric_limits<int64_t>::min()),
        "{\"error\":{\"message\":\"no\"},\"re\":-9223372036854775808}\n");
}

TEST(LineCodec, NestedKeysAreSortedAndSolidusStaysUnescaped) {
    const ClientMessage im = client::Im{
        .to = "b/c", .text = "a/b \"q\" é\n", .style = TextStyle{.font = "Mono", .color = "#FF0000"}};
    // The newline in the text must come out as a backslash and an n, since a raw one would end the
    // line early. The members were set as to, text, style and are written as style, text, to.
    EXPECT_EQ(LineCodec::encode(im), "{\"im\":{\"style\":{\"color\":\"#FF0000\",\"font\":\"Mono\"},\"text\":"
                                     "\"a/b \\\"q\\\" é\\n\",\"to\":\"b/c\"}}\n");
    EXPECT_EQ(LineCodec::encode(im, 1), "{\"id\":1,\"im\":{\"style\":{\"color\":\"#FF0000\",\"font\":"
                                        "\"Mono\"},\"text\":\"a/b \\\"q\\\" é\\n\",\"to\":\"b/c\"}}\n");
}

TEST(LineCodec, WhatJsonCannotCarryDoesNotEncode) {
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue one, so the name is not valid
    // UTF-8.
    EXPECT_THROW(LineCodec::encode(ClientMessage{client::Rename{.name = std::string("\xC3\x28")}}),
                 EncodeError);
    // Left alone, the JSON library would write these as null.
    for (const double number : {NAN, INFINITY, -INFINITY}) {
        // The number sits in an array inside a nested object, so a check of the top-level values
        // alone would miss it.
        EXPECT_THROW(coding::writeLine(nlohmann::json{{"a", {{"b", nlohmann::json::array({1.0, number})}}}}),
                     EncodeError);
    }
    EXPECT_THROW(coding::writeLine(nlohmann::json{{std::string("\xFF"), 1}}), EncodeError);
}

TEST(LineCodec, ReplyTagsOfAnyValueDecode) {
    // No tag and a tag of zero are different results: nullopt against an optional holding 0. A
    // point or an exponent is accepted when the exact value is whole, so 0.5e1 is 5 and
    // -92233720368547758.08e2 is the lowest int64_t.
    for (const auto& [line, tag] : std::vector<std::pair<std::string, std::optional<int64_t>>>{
             {R"({"pong":{}})", std::nullopt},
             {R"({"re":0,"pong":{}})", 0},
             {R"({"re":-3,"pong":{}})", -3},
             {R"({"pong":{},"re":7})", 7},
             {R"({"re":9223372036854775807,"pong":{}})", std::numeric_limits<int64_t>::max()},
             {R"({"re":-9223372036854775808,"pong":{}})", std::numeric_limits<int64_t>::min()},
             // A whole number is judged by its literal, however it is written.
             {R"({"re":5.0,"pong":{}})", 5},
             {R"({"re":0.5e1,"pong":{}})", 5},
             {R"({"re":-92233720368547758.08e2,"pong":{}})", std::numeric_limits<int64_t>::min()},
             {" \t{\"re\":2,\"pong\":{}} \r", 2}}) {
        const auto frame = LineCodec::decodeServerFrame(line);
        EXPECT_EQ(frame.tag, tag) << line;
        EXPECT_TRUE(std::holds_alternative<server::Pong>(frame.message)) << line;
    }
}

TEST(LineCodec, DecodedMessageCarriesItsFields) {
    // The raw string holds a real line break, which JSON allows between tokens. The tag may follow
    // the message, and the key "extra" does not stop the decoding.
    const auto frame = LineCodec::decodeClientFrame(R"({"signOn":{"name":"ada","password":"pw","version":2,
        "capabilities":["im","future"],"extra":{"x":1}},"id":4})");
    EXPECT_EQ(frame.tag, 4);
    const auto& signOn = std::get<client::SignOn>(frame.message);
    EXPECT_EQ(signOn.name, "ada");
    EXPECT_EQ(signOn.version, 2);
    EXPECT_EQ(signOn.capabilities, (std::vector<std::string>{"im", "future"}));
    EXPECT_FALSE(signOn.avatar.has_value());
}

struct FailureCase {
    // Becomes the end of the test's name, so GoogleTest needs it to be unique and made of letters,
    // digits and underscores.
    const char* name;
    // A C string ends at its first zero byte, so lines that contain one are tested in
    // OnlyWhiteSpaceMaySurroundTheObject instead.
    const char* line;
    FrameError expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase; without it a failing row would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerFrameFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ServerFrameFailure, FailsWithTheExactError) {
    // EXPECT_THROW would check only the exception's type, so the error is caught by hand to
    // compare its value.
    try {
        LineCodec::decodeServerFrame(GetParam().line);
        FAIL() << "decoded " << GetParam().line;
    } catch (const FrameError& error) {
        EXPECT_EQ(error, GetParam().expected) << error.what();
    }
}

const auto notObject = FrameError::malformed(std::nullopt, "not a JSON object");
const auto badTag = FrameError::malformed(std::nullopt, "\"re\" must be an integer");
// By this step the tag has been read, so the error keeps it. `list` is the sorted names as a JSON
// array, without the direction's own tag key: {"re":7} gives [].
FrameError found(std::optional<int64_t> tag, const char* list) {
    return FrameError::malformed(tag, std::string("expected exactly one message name, found ") + list);
}

// Doubles just below -2^63 are 2048 apart, so -9223372036854776832, which is 1024 below, is a tie
// that rounds back to -2^63 and would pass as in range. Near 3 the spacing is about 4.4e-16, so
// 3.0000000000000001 becomes exactly 3. In the body cases a wrong type is reported with its full
// path, but a missing key only by its own name, even when nested.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFrameFailure,
    ::testing::Values(
        // Step 1: not an object at all.
        FailureCase{"empty", "", notObject}, FailureCase{"blank", "  \r", notObject},
        FailureCase{"array", "[]", notObject}, FailureCase{"string", R"("ok")", notObject},
        FailureCase{"number", "5", notObject}, FailureCase{"null", "null", notObject},
        FailureCase{"true", "true", notObject}, FailureCase{"truncated", R"({"ok":{})", notObject},
        FailureCase{"trailingGarbage", R"({"ok":{}} x)", notObject},
        FailureCase{"invalidUtf8", "{\"error\":{\"message\":\"\xC3\x28\"}}", notObject},
        // Step 2: the tag is checked before the names, so a bad tag wins over every later problem.
        FailureCase{"fractionTag", R"({"re":1.5,"ok":{}})", badTag},
        FailureCase{"quotedTag", R"({"re":"1","ok":{}})", badTag},
        FailureCase{"boolTag", R"({"re":true,"ok":{}})", badTag},
        FailureCase{"nullTag", R"({"re":null,"ok":{}})", badTag},
        FailureCase{"hugeTag", R"({"re":9223372036854775808,"ok":{}})", badTag},
        // Literals just below the range, and a fraction too small for a double to keep, round to a whole
        // double in range: the literal decides.
        FailureCase{"justBelowRangeTag", R"({"re":-9223372036854775809,"ok":{}})", badTag},
        FailureCase{"farBelowRangeTag", R"({"re":-9223372036854776832,"ok":{}})", badTag},
        FailureCase{"belowRangeWithFractionTag", R"({"re":-9223372036854775808.5,"ok":{}})", badTag},
        FailureCase{"belowRangeWithExponentTag", R"({"re":-9.223372036854775809e18,"ok":{}})", badTag},
        FailureCase{"tinyFractionTag", R"({"re":3.0000000000000001,"ok":{}})", badTag},
        FailureCase{"objectTag", R"({"re":{},"nope":1,"ok":{}})", badTag},
        // Step 3: exactly one name; the other direction's tag counts as a name.
        FailureCase{"otherTagIsAName", R"({"re":7,"id":2,"ok":{}})", found(7, R"(["id", "ok"])")},
        FailureCase{"onlyATag", R"({"re":7})", found(7, "[]")},
        FailureCase{"emptyObject", "{}", found(std::nullopt, "[]")},
        FailureCase{"twoNamesSorted", R"({"pong":{},"ok":{}})", found(std::nullopt, R"(["ok", "pong"])")},
        FailureCase{"twoUnknownNames", R"({"b":1,"a":2})", found(std::nullopt, R"(["a", "b"])")},
        // Step 5: one name the set does not have; names match exactly.
        FailureCase{"unknownName", R"({"re":3,"nope":{}})", FrameError::unknownMessage(3, "nope")},
        FailureCase{"clientName", R"({"ping":{}})", FrameError::unknownMessage(std::nullopt, "ping")},
        FailureCase{"letterCase", R"({"Pong":{}})", FrameError::unknownMessage(std::nullopt, "Pong")},
        FailureCase{"trailingBlank", R"({"pong ":{}})", FrameError::unknownMessage(std::nullopt, "pong ")},
        FailureCase{"unknownWithNullBody", R"({"nope":null})",
                    FrameError::unknownMessage(std::nullopt, "nope")},
        // Step 6: the message's own fields, first failure in field order.
        FailureCase{"bodyNotObject", R"({"re":1,"pong":[]})",
                    FrameError::malformed(1, "pong: wrong type for \"pong\"")},
        FailureCase{"bodyNull", R"({"pong":null})",
                    FrameError::malformed(std::nullopt, "pong: wrong type for \"pong\"")},
        FailureCase{"missingField", R"({"re":2,"error":{}})",
                    FrameError::malformed(2, "error: missing \"message\"")},
        FailureCase{"wrongType", R"({"error":{"message":5}})",
                    FrameError::malformed(std::nullopt, "error: wrong type for \"error.message\"")},
        FailureCase{"requiredNull", R"({"error":{"message":null}})",
                    FrameError::malformed(std::nullopt, "error: wrong type for \"error.message\"")},
        FailureCase{"optionalWrongType", R"({"error":{"message":"m","code":7}})",
                    FrameError::malformed(std::nullopt, "error: wrong type for \"error.code\"")},
        FailureCase{"firstFieldWins", R"({"welcome":{"name":1,"avatar":"x","motd":"m","server":"s"}})",
                    FrameError::malformed(std::nullopt, "welcome: wrong type for \"welcome.name\"")},
        FailureCase{"missingBeforeWrongType", R"({"welcome":{"name":"a","avatar":1}})",
                    FrameError::malformed(std::nullopt, "welcome: missing \"number\"")},
        FailureCase{"nestedMissingNamesTheKey", R"({"myPresence":{"presence":{"name":"a","avatar":"x"}}})",
                    FrameError::malformed(std::nullopt, "myPresence: missing \"status\"")},
        FailureCase{
            "nestedWrongTypeInAList", R"({"buddies":{"list":[{"name":"a","status":"online","avatar":3}]}})",
            FrameError::malformed(std::nullopt, "buddies: wrong type for \"buddies.list.Index 0.avatar\"")},
        FailureCase{"unknownEnumWord", R"({"presence":{"buddy":{"name":"a","status":"busy","avatar":"x"}}})",
                    FrameError::malformed(std::nullopt, "presence: invalid")},
        FailureCase{"fractionInInteger", R"({"re":4,"host":{"name":"h","number":1.5}})",
                    FrameError::malformed(4, "host: invalid")},
        FailureCase{"justBelowRangeInInteger",
                    R"({"re":4,"host":{"name":"h","number":-9223372036854775809}})",
                    FrameError::malformed(4, "host: invalid")}),
    [](const auto& info) { return std::string(info.param.name); });

// The s suffix keeps each string's full length, zero bytes included. On its own, nlohmann's parser
// takes a zero byte as the end of input and skips a leading byte-order mark, so a bare parse would
// accept some of these lines. A vertical tab is white space in C but not in JSON.
TEST(LineCodec, OnlyWhiteSpaceMaySurroundTheObject) {
    using namespace std::string_literals;
    // A zero byte does not end the text, and a byte-order mark is not white space.
    for (const std::string& line : {"{\"ok\":{}}\0"s, "{\"ok\":{}}\0\xFF\xFE junk"s, "\0{\"ok\":{}}"s,
                                    "{\"ok\":{}} \0"s, "\xEF\xBB\xBF{\"ok\":{}}"s, "{\"ok\":{}}\x0B"s}) {
        try {
            LineCodec::decodeServerFrame(line);
            // Unlike FAIL, this does not return, so the remaining lines are still tried. The size
            // is printed because the text may hold zero bytes.
            ADD_FAILURE() << "decoded a line of " << line.size() << " bytes";
        } catch (const FrameError& error) {
            EXPECT_EQ(error, notObject) << error.what();
        }
    }
}

TEST(LineCodec, NumberFieldsStillTakeLiteralsBeyondTheIntegerRange) {
    // A literal that is refused as a tag or in an integer field is accepted for a coordinate held
    // as a double: it lies 1 below -2^63 and rounds to -2^63.
    const auto frame = LineCodec::decodeServerFrame(
        R"({"moved":{"room":"r","name":"n","x":-9223372036854775809,"y":2.5e0}})");
    const auto& moved = std::get<server::Moved>(frame.message);
    EXPECT_EQ(moved.x, -9223372036854775808.0);
    EXPECT_EQ(moved.y, 2.5);
}

TEST(LineCodec, ClientFramesUseTheIdTag) {
    EXPECT_EQ(LineCodec::decodeClientFrame(R"({"ping":{},"id":-1})").tag, -1);
    try {
        LineCodec::decodeClientFrame(R"({"id":"x","ping":{}})");
        FAIL();
    } catch (const FrameError& error) {
        EXPECT_EQ(error, FrameError::malformed(std::nullopt, "\"id\" must be an integer"));
    }
    try {
        // In a client line "re" is a second message name beside "ping", not a tag, while the 1
        // from "id" is still reported.
        LineCodec::decodeClientFrame(R"({"id":1,"re":2,"ping":{}})");
        FAIL();
    } catch (const FrameError& error) {
        EXPECT_EQ(error, found(1, R"(["ping", "re"])"));
    }
}

TEST(LineCodec, FrameErrorsCompareCaseTagAndText) {
    // Each of these pairs differs in one part only, so an equality that left out the case, the tag
    // or the text would fail one of them.
    EXPECT_NE(FrameError::malformed(1, "x"), FrameError::unknownMessage(1, "x"));
    EXPECT_NE(FrameError::malformed(1, "x"), FrameError::malformed(std::nullopt, "x"));
    EXPECT_NE(FrameError::malformed(1, "x"), FrameError::malformed(1, "y"));
    EXPECT_EQ(FrameError::unknownMessage(std::nullopt, "x").tag(), std::nullopt);
}

TEST(LineCodec, EveryMessageRoundTripsThroughALine) {
    const std::vector<std::pair<ServerMessage, std::optional<int64_t>>> messages{
        {server::Welcome{.name = "ada",
                         .number = 1,
                         .avatar = "🦊",
                         .motd = "hi",
                         .server = "1.0",
                         .protocolVersion = 2,
                         .capabilities = std::vector<std::string>{}},
         std::nullopt},
        {server::SignOnFailed{.reason = "No.", .code = ErrorCode("fromTheFuture")}, 0},
        {server::Sent{.id = "m1", .at = 1'700'000'000'000, .stored = true}, 12},
    };
    for (const auto& [message, tag] : messages) {
        const std::string line = LineCodec::encode(message, tag);
        // An ASSERT, because the next step cuts off the last byte whatever it is.
        ASSERT_EQ(line.back(), '\n');
        const auto frame = LineCodec::decodeServerFrame(std::string_view(line).substr(0, line.size() - 1));
        EXPECT_EQ(frame.tag, tag);
        // Comparing text needs no equality on the messages, and sorted keys give a message one
        // spelling. A field lost in decoding would be missing from the second line.
        EXPECT_EQ(LineCodec::encode(frame.message, frame.tag), line);
    }
}

TEST(LineCodec, AnySetDeclaredByItsTableIsFramed) {
    // Tagging::request in the table goes with "id" as the tag key, sorted here after "hello".
    EXPECT_EQ(LineCodec::encodeFrame(other::Message{other::Hello{.who = "app"}}, 2),
              "{\"hello\":{\"who\":\"app\"},\"id\":2}\n");
    const auto frame = LineCodec::decodeFrame<other::Message>(R"({"id":8,"bye":{}})");
    EXPECT_EQ(frame.tag, 8);
    EXPECT_TRUE(std::holds_alternative<other::Bye>(frame.message));
    EXPECT_THROW(LineCodec::decodeFrame<other::Message>(R"({"ping":{}})"), FrameError);
}

} // namespace
} // namespace velmorin
