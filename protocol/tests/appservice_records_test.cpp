// The records an app service receives: service accounts, public members and ticket claims.
#include "protocol/appservice/public_member.hpp"
#include "protocol/appservice/service_account.hpp"
#include "protocol/appservice/ticket_claims.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using nlohmann::json;

// Holds the required keys only, so encoding it again must not add "op", "icon" or "restricted".
const char* const kAccount = R"json({"number":12,"name":"ada","avatar":"🦊","blocks":[]})json";
// The profile says "online" and the presence "away". Both must come back as they were, since
// neither part is adjusted to the other.
const char* const kMember = R"json({"account":{"number":12,"name":"ada","avatar":"🦊","blocks":[3]},
    "profile":{"name":"ada","number":12,"avatar":"🦊","status":"online","memberSince":1,"about":"",
               "location":"","interests":[]},
    "presence":{"name":"ada","status":"away","avatar":"🦊"}})json";
// "exp" lies 60 seconds after "iat", matching the lifetime constant checked below. "sub" is a text
// even though it holds digits.
const char* const kClaims =
    R"json({"iss":"chat.example","aud":"chess","sub":"12","name":"ada","avatar":"🦊",
    "iat":1700000000,"exp":1700000060,"jti":"j1"})json";

VELMORIN_ROUND_TRIP(ServiceAccount, kAccount);
// Number -1, empty texts and a repeated block all pass through: decoding checks types here, not
// sense, and the list [5,5,2] is neither sorted nor rid of duplicates.
VELMORIN_ROUND_TRIP(ServiceAccount,
                    R"json({"number":-1,"name":"","avatar":"","icon":"https://i.example/a.png",
    "op":false,"restricted":"muted","blocks":[5,5,2]})json");
VELMORIN_ROUND_TRIP(PublicMember, kMember);
VELMORIN_ROUND_TRIP(TicketClaims, kClaims);
VELMORIN_ROUND_TRIP(TicketClaims, R"json({"iss":"i","aud":"a","sub":"s","name":"n","avatar":"v","op":true,
    "iat":0,"exp":60,"jti":"x"})json");

// The texts are borrowed pointers, so whatever they point to must outlive the call that reads the
// table.
struct Failure {
    const char* name;
    const char* json;
    DecodeError::Kind kind;
    const char* path;
};

template <class R> void expectFailures(std::initializer_list<Failure> cases) {
    for (const auto& c : cases) {
        try {
            decodeRecord<R>(json::parse(c.json));
            // Reached only when decoding succeeds, which would otherwise pass unnoticed. An
            // exception of another type is not caught here and fails the whole test.
            ADD_FAILURE() << c.name;
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
            EXPECT_EQ(error.pathText(), c.path) << c.name;
        }
    }
}

TEST(ServiceAccount, MinimalAccountWritesExactlyItsRequiredKeys) {
    const auto account = decodeRecord<ServiceAccount>(json::parse(kAccount));
    // Compares text rather than parsed JSON, so it also fixes the order of keys and shows that the
    // emoji is written as it is, not escaped.
    EXPECT_EQ(encodeRecord(account).dump(), R"({"avatar":"🦊","blocks":[],"name":"ada","number":12})");
}

// A flag has three states: true, false and absent. False is written out again, while an icon given
// as null reads as absent and is left out, so the two accounts are unequal.
TEST(ServiceAccount, AbsentFlagDiffersFromFalseAndNullIsAbsent) {
    const auto withFalse = decodeRecord<ServiceAccount>(
        json::parse(R"({"number":1,"name":"a","avatar":"b","blocks":[],"op":false,"icon":null})"));
    const auto without =
        decodeRecord<ServiceAccount>(json::parse(R"({"number":1,"name":"a","avatar":"b","blocks":[]})"));
    EXPECT_EQ(withFalse.op, false);
    EXPECT_FALSE(withFalse.icon.has_value());
    EXPECT_EQ(encodeRecord(withFalse)["op"], false);
    EXPECT_FALSE(encodeRecord(withFalse).contains("icon"));
    EXPECT_FALSE(encodeRecord(without).contains("op"));
    EXPECT_FALSE(withFalse == without);
}

// Unknown keys are dropped rather than carried along: encoding gives back the original text's
// content, without the additions at the top or inside the account and presence.
TEST(ServiceAccount, ExtraKeysAreIgnoredAtEveryLevel) {
    auto member = json::parse(kMember);
    member["extra"] = 1;
    member["account"]["colour"] = "red";
    member["presence"]["mood"] = {1, 2};
    EXPECT_EQ(encodeRecord(decodeRecord<PublicMember>(member)), json::parse(kMember));
}

// Null in a required member is a wrong type, not a missing key, although null in an optional one
// counts as absent. The position in a list is written "blocks[1]" here, unlike the "Index 1" form
// in the details of frame errors.
TEST(ServiceAccount, Failures) {
    expectFailures<ServiceAccount>({
        {"noBlocks", R"({"number":1,"name":"a","avatar":"b"})", DecodeError::Kind::missingKey, "blocks"},
        {"numberAsText", R"({"number":"12","name":"a","avatar":"b","blocks":[]})",
         DecodeError::Kind::wrongType, "number"},
        {"numberWithFraction", R"({"number":1.5,"name":"a","avatar":"b","blocks":[]})",
         DecodeError::Kind::invalidValue, "number"},
        {"nullName", R"({"number":1,"name":null,"avatar":"b","blocks":[]})", DecodeError::Kind::wrongType,
         "name"},
        {"opAsText", R"({"number":1,"name":"a","avatar":"b","op":"yes","blocks":[]})",
         DecodeError::Kind::wrongType, "op"},
        {"blockAsText", R"({"number":1,"name":"a","avatar":"b","blocks":[1,"2"]})",
         DecodeError::Kind::wrongType, "blocks[1]"},
    });
    auto noPresence = json::parse(kMember);
    noPresence.erase("presence");
    // The text from dump() is a temporary that lives until the end of this full statement, so its
    // pointer stays valid throughout the call. Storing the table in a variable first would leave
    // the pointer dangling.
    expectFailures<PublicMember>(
        {{"noPresence", noPresence.dump().c_str(), DecodeError::Kind::missingKey, "presence"}});
}

TEST(TicketClaims, FlagAbsentOrFalseAndLifetime) {
    auto claims = decodeRecord<TicketClaims>(json::parse(kClaims));
    // Ties the sample to the constant: 1700000060 less 1700000000 is 60. Changing the lifetime
    // means changing the sample too.
    EXPECT_EQ(claims.exp - claims.iat, TicketClaims::lifetime);
    EXPECT_EQ(TicketClaims::lifetime, 60);
    EXPECT_FALSE(encodeRecord(claims).contains("op"));
    auto withFalse = claims;
    withFalse.op = false;
    EXPECT_EQ(encodeRecord(withFalse)["op"], false);
    EXPECT_FALSE(claims == withFalse);

    auto extra = json::parse(kClaims);
    extra["scope"] = "all";
    EXPECT_EQ(encodeRecord(decodeRecord<TicketClaims>(extra)), json::parse(kClaims));
}

TEST(TicketClaims, Failures) {
    auto noId = json::parse(kClaims);
    noId.erase("jti");
    auto textTime = json::parse(kClaims);
    // Digits in a text are not converted to a time, so this is a wrong type.
    textTime["iat"] = "1700000000";
    expectFailures<TicketClaims>({
        {"noJti", noId.dump().c_str(), DecodeError::Kind::missingKey, "jti"},
        {"iatAsText", textTime.dump().c_str(), DecodeError::Kind::wrongType, "iat"},
    });
}

} // namespace
} // namespace velmorin
