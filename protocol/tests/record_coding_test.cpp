// The generic record rules, exercised through the presence records.
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace velmorin {
namespace {

using Kind = DecodeError::Kind;

// The list from fields() ties each JSON name to a member. It is all a record has to supply:
// coding, comparison and hashing work from it, so a member left off the list would be missed by
// all of them.
struct Inner {
    std::string label;
    static constexpr auto fields() { return Fields{field("label", &Inner::label)}; }
};

struct Sample {
    std::vector<Inner> items;
    std::map<std::string, int64_t> counts;
    std::optional<double> ratio;
    // Narrower than the 64-bit counts, so that a whole number can be valid JSON and still too
    // large for its field.
    std::optional<int32_t> small;
    static constexpr auto fields() {
        return Fields{field("items", &Sample::items), field("counts", &Sample::counts),
                      field("ratio", &Sample::ratio), field("small", &Sample::small)};
    }
};

// The path joins member names with dots and is empty when the value as a whole is at fault. The
// byte string test below uses the same struct for its refused texts.
struct FailureCase {
    const char* name;
    const char* json;
    Kind kind;
    const char* path;
};

class PresenceDecodeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PresenceDecodeFailure, ReportsKindAndPath) {
    const FailureCase& c = GetParam();
    try {
        decodeRecord<Presence>(nlohmann::json::parse(c.json));
        // FAIL records the failure and returns from the test, so the handler below sees just
        // errors from decoding.
        FAIL() << "decoded " << c.json;
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.kind(), c.kind) << error.what();
        EXPECT_EQ(error.pathText(), c.path) << error.what();
    }
}

// A required member set to null is a wrong type, not a missing key. The right JSON type with an
// unusable value is an invalid value: 2.5 is not whole, and 9223372036854775808 is one more than a
// signed 64-bit integer holds. GoogleTest builds test names from the first field, so these must be
// unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresenceDecodeFailure,
    ::testing::Values(
        FailureCase{"missingAvatar", R"({"name":"a","status":"online"})", Kind::missingKey, "avatar"},
        FailureCase{"nullAvatar", R"({"name":"a","status":"online","avatar":null})", Kind::wrongType,
                    "avatar"},
        FailureCase{"unknownStatus", R"({"name":"a","status":"busy","avatar":"x"})", Kind::invalidValue,
                    "status"},
        FailureCase{"fractionalNumber", R"({"name":"a","number":2.5,"status":"online","avatar":"x"})",
                    Kind::invalidValue, "number"},
        FailureCase{"hugeNumber",
                    R"({"name":"a","number":9223372036854775808,"status":"online","avatar":"x"})",
                    Kind::invalidValue, "number"},
        FailureCase{"pendingAsNumber", R"({"name":"a","status":"online","avatar":"x","pending":1})",
                    Kind::wrongType, "pending"},
        FailureCase{"optionalWrongType", R"({"name":"a","status":"online","avatar":"x","icon":5})",
                    Kind::wrongType, "icon"},
        FailureCase{"nestedMissing", R"({"name":"a","status":"online","avatar":"x","custom":{"emoji":"y"}})",
                    Kind::missingKey, "custom.text"},
        FailureCase{"notAnObject", R"(["name"])", Kind::wrongType, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Null stands for absence in an optional member, while the required avatar above refuses it.
TEST(RecordCoding, AbsentAndNullOptionalsDecodeAsAbsent) {
    for (const char* json : {R"({"name":"a","status":"away","avatar":"x"})",
                             R"({"name":"a","number":null,"status":"away","avatar":"x"})"}) {
        const Presence p = decodeRecord<Presence>(nlohmann::json::parse(json));
        EXPECT_FALSE(p.number.has_value());
        EXPECT_EQ(p.status, Status::away);
    }
}

// Unknown members are not carried along, so decoding a record and encoding it again loses them.
TEST(RecordCoding, ExtraMembersAreIgnoredAndAbsentOnesAreNotWritten) {
    const Presence p = decodeRecord<Presence>(
        nlohmann::json::parse(R"({"name":"a","status":"idle","avatar":"x","shoeSize":44})"));
    EXPECT_EQ(encodeRecord(p), nlohmann::json::parse(R"({"name":"a","status":"idle","avatar":"x"})"));
}

// The parser hands over 5.0 and 1e1 as floating point, so the integer decoder has to accept those
// that are whole. The 2.5 refused above is the other side of this rule.
TEST(RecordCoding, WholeNumbersWithFractionOrExponentAreAccepted) {
    const Presence p = decodeRecord<Presence>(
        nlohmann::json::parse(R"({"name":"a","number":5.0,"status":"online","avatar":"x","warning":1e1})"));
    EXPECT_EQ(p.number, 5);
    EXPECT_EQ(p.warning, 10);
}

// 4294967296 is 2 to the power 32. Cut down to 32 bits it would silently become 0, so the range
// has to be checked before narrowing.
TEST(RecordCoding, NarrowIntegersRejectValuesOutOfTheirRange) {
    EXPECT_THROW(
        decodeRecord<Sample>(nlohmann::json::parse(R"({"items":[],"counts":{},"small":4294967296})")),
        DecodeError);
}

// List positions count from zero and stand in brackets, while a map key is joined with a dot like
// a member name.
TEST(RecordCoding, ArrayPositionsAndMapKeysStandInThePath) {
    try {
        decodeRecord<Sample>(nlohmann::json::parse(R"({"items":[{"label":"a"},{"label":3}],"counts":{}})"));
        FAIL();
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.pathText(), "items[1].label");
    }
    try {
        decodeRecord<Sample>(nlohmann::json::parse(R"({"items":[],"counts":{"k":"v"}})"));
        FAIL();
    } catch (const DecodeError& error) {
        EXPECT_EQ(error.pathText(), "counts.k");
    }
}

TEST(RecordCoding, InvalidUtf8InATextFailsCleanly) {
    // A plain text (the avatar) and one that came from outside (the name) are checked alike.
    for (const char* key : {"avatar", "name"}) {
        nlohmann::json j = nlohmann::json::parse(R"({"name":"a","status":"online","avatar":"x"})");
        // C3 opens a two-byte sequence and 28 cannot continue it. The text is put in after parsing
        // because the JSON parser would refuse such bytes itself, and the record decoder would not
        // be reached.
        j[key] = std::string("\xC3\x28");
        EXPECT_THROW(decodeRecord<Presence>(j), DecodeError) << key;
    }
}

// Byte strings as a required member, an optional one and a map value, since each takes its own way
// through the coder.
struct Keys {
    crypto::Bytes key;
    std::optional<crypto::Bytes> spare;
    std::map<std::string, crypto::Bytes> kept;
    static constexpr auto fields() {
        return Fields{field("key", &Keys::key), field("spare", &Keys::spare), field("kept", &Keys::kept)};
    }
};

TEST(RecordCoding, ByteStringsAreStrictBase64Texts) {
    // The bytes 1, 2, 3 fill one group of four letters, AQID, without padding. The single byte ff
    // gives 63 and 48, the letters "/" and "w", and two padding signs. The unset spare is not
    // written.
    const Keys keys{.key = {1, 2, 3}, .kept = {{"k", {0xff}}}};
    const nlohmann::json json = encodeRecord(keys);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"key":"AQID","kept":{"k":"/w=="}})"));
    const Keys back = decodeRecord<Keys>(json);
    EXPECT_EQ(back.key, keys.key);
    EXPECT_EQ(back.kept, keys.kept);
    EXPECT_FALSE(back.spare);
    // An empty text is the proper form of no bytes, so it is read and not refused.
    EXPECT_EQ(decodeRecord<Keys>(nlohmann::json::parse(R"({"key":"","kept":{}})")).key, crypto::Bytes{});

    // Only the one text base64Encode writes for each byte string is read; the path names the bad value.
    const std::vector<FailureCase> refused{
        {"unpadded", R"({"key":"AQI","kept":{}})", Kind::invalidValue, "key"},
        {"line break", R"({"key":"AQID\n","kept":{}})", Kind::invalidValue, "key"},
        {"stray bits", R"({"key":"AQJ=","kept":{}})", Kind::invalidValue, "key"},
        {"url-safe letters", R"({"key":"-_8=","kept":{}})", Kind::invalidValue, "key"},
        {"a number", R"({"key":5,"kept":{}})", Kind::wrongType, "key"},
        {"an array of bytes", R"({"key":[1,2,3],"kept":{}})", Kind::wrongType, "key"},
        {"optional damaged", R"({"key":"","spare":"%","kept":{}})", Kind::invalidValue, "spare"},
        {"kept value damaged", R"({"key":"","kept":{"k":"AQ="}})", Kind::invalidValue, "kept.k"},
    };
    // In "AQJ=" the letter J is 001001, and its last two bits lie beyond the two bytes encoded.
    // They must be zero, as in "AQI="; otherwise two texts would stand for the same bytes. A value
    // that is no text at all is a wrong type, not an invalid value.
    for (const FailureCase& c : refused) {
        try {
            decodeRecord<Keys>(nlohmann::json::parse(c.json));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the
            // test.
            ADD_FAILURE() << "decoded " << c.name;
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
            EXPECT_EQ(error.pathText(), c.path) << c.name;
        }
    }
}

// JSON has no form for these numbers. The library would write them as null, which would then read
// back as an absent ratio, so encoding has to stop instead.
TEST(RecordCoding, NonFiniteDoublesDoNotEncode) {
    Sample s;
    s.ratio = std::nan("");
    EXPECT_THROW(encodeRecord(s), EncodeError);
    s.ratio = INFINITY;
    EXPECT_THROW(encodeRecord(s), EncodeError);
}

// The records differ at first just in the order of their items. The counts were given in a
// different order too, but a std::map sorts by key, so equality and hash come out alike once the
// items match.
TEST(RecordCoding, ArrayOrderMattersMapOrderDoesNot) {
    Sample a{{{"x"}, {"y"}}, {{"p", 1}, {"q", 2}}, std::nullopt, std::nullopt};
    Sample b{{{"y"}, {"x"}}, {{"q", 2}, {"p", 1}}, std::nullopt, std::nullopt};
    EXPECT_FALSE(a == b);
    b.items = a.items;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<Sample>{}(a), std::hash<Sample>{}(b));
}

// The first name has é as one code point, the second as an e with a combining accent. They look
// the same but differ in bytes, so comparison and hash both have to work on a normalized form.
TEST(RecordCoding, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    const Presence composed{.name = "Andr\u00e9", .status = Status::online, .avatar = "x"};
    const Presence decomposed{.name = "Andre\u0301", .status = Status::online, .avatar = "x"};
    EXPECT_TRUE(composed == decomposed);
    EXPECT_EQ(std::hash<Presence>{}(composed), std::hash<Presence>{}(decomposed));
    // The bytes themselves are kept as they came.
    EXPECT_EQ(encodeRecord(decomposed)["name"], "Andre\u0301");
    // The lookup needs an equal hash as well as equality; with equality alone it would usually
    // search the wrong bucket.
    std::unordered_set<Presence> set{composed};
    EXPECT_TRUE(set.contains(decomposed));
}

TEST(RecordCoding, AbsentNeverEqualsPresent) {
    Presence a{.name = "a", .status = Status::online, .avatar = "x"};
    Presence b = a;
    // False is a value that was given, so it must stay distinct from a member that was left out,
    // although both read as not pending.
    b.pending = false;
    EXPECT_FALSE(a == b);
}

TEST(RecordCoding, WordsConvertBothWays) {
    EXPECT_EQ(wordOf(Status::idle), "idle");
    EXPECT_EQ(fromWord<Status>("offline"), Status::offline);
    // Words are matched by exact case, and an unknown one gives an empty result instead of an
    // error.
    EXPECT_FALSE(fromWord<Status>("Online").has_value());
}

VELMORIN_ROUND_TRIP(Presence, R"({"name":"ada","status":"online","avatar":"🦊"})");
VELMORIN_ROUND_TRIP(Presence, R"({"name":"ada","number":7,"status":"away","awayMessage":"out","avatar":"🦊",
    "pending":false,"idleSince":1700000000000,"custom":{"text":"Busy","emoji":"⛔️","busy":true,"until":5},
    "activity":{"kind":"music","title":"Song","detail":"Band","source":"Player","url":"https://x","app":"a"},
    "warning":20,"icon":"https://i","newMember":true,"classic":"Old"})");
// 0.25 is exact in binary, so the ratio can be compared without rounding, and the negative numbers
// cover the sign in both integer widths.
VELMORIN_ROUND_TRIP(Sample, R"({"items":[{"label":"é"}],"counts":{"b":2,"a":-1},"ratio":0.25,"small":-3})");

} // namespace
} // namespace velmorin
