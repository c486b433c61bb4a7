// Rules of single cases of the account, encryption, locker, operator and app families: what travels
// only when true, the sign-in code's trimming, what a test failure may print, and the edge cases of
// decoding that the catalogue names.
#include "protocol/wire/coding/message_set_coding.hpp"
#include "protocol/wire/line_codec.hpp"
#include "protocol/wire/message_printing.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using coding::decodeMessage;
using nlohmann::json;

// Whole encoded lines are compared, so an extra key fails the test just as a wrong value does. The
// expected keys stand in alphabetical order, and each line ends in a line feed.
TEST(AccountMessages, FlagsTravelOnlyWhenTrue) {
    // An injected token: this platform never obtains one, but the path is the same.
    const std::string token = "0a1b2c3d4e5f";
    // With false as the second argument the "sandbox" key is missing altogether, not written as
    // false.
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::AddAPNsToken::forToken(token, false)}),
              R"({"addAPNsToken":{"token":"0a1b2c3d4e5f"}})"
              "\n");
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::AddAPNsToken::forToken(token, true)}),
              R"({"addAPNsToken":{"sandbox":true,"token":"0a1b2c3d4e5f"}})"
              "\n");
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::RemoveAPNsToken{.token = token}}),
              R"({"removeAPNsToken":{"token":"0a1b2c3d4e5f"}})"
              "\n");
    // The 4 passed to encode appears as "id" beside the case's key, not inside its object. The
    // final false must leave "rated" out, while the next check shows it written when true.
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::Challenge::make("bo", "chess", "blitz", false)}, 4),
              R"({"challenge":{"app":"chess","game":"blitz","to":"bo"},"id":4})"
              "\n");
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::Challenge::make("bo", "chess", "blitz", true)}, 4),
              R"({"challenge":{"app":"chess","game":"blitz","rated":true,"to":"bo"},"id":4})"
              "\n");
    // Required booleans are written as false too.
    EXPECT_EQ(LineCodec::encode(ClientMessage{client::AnswerChallenge{.id = "c1", .accept = false}}),
              R"({"answerChallenge":{"accept":false,"id":"c1"}})"
              "\n");
    // The device list is never set here, yet it is written as an empty array; a plain list differs
    // in this from an absent optional.
    EXPECT_EQ(LineCodec::encode(ServerMessage{server::TwoFactor{.on = false}}),
              R"({"twoFactor":{"devices":[],"on":false}})"
              "\n");
}

TEST(AccountMessages, CasesWithoutFieldsAreAnEmptyObject) {
    // Each message is built with no values and paired with the key it must be written under. A new
    // case without fields needs one more row here.
    const std::pair<ClientMessage, const char*> cases[] = {
        {client::GetPushKey{}, "getPushKey"},
        {client::GetClassicPassword{}, "getClassicPassword"},
        {client::RevokeClassicPassword{}, "revokeClassicPassword"},
        {client::GetTwoFactor{}, "getTwoFactor"},
        {client::GetInvites{}, "getInvites"},
        {client::CreateInvite{}, "createInvite"},
        {client::GetLocker{}, "getLocker"},
        {client::GetGalleryShares{}, "getGalleryShares"},
        {client::ClearHistory{}, "clearHistory"},
        {client::GetHistoryBackup{}, "getHistoryBackup"},
    };
    for (const auto& [message, name] : cases) {
        // The expected line is put together by hand, so for the first row it reads
        // {"getPushKey":{}} and a line feed. A null or a bare word in place of the empty object
        // would fail.
        EXPECT_EQ(LineCodec::encode(message), std::string("{\"") + name + "\":{}}\n");
    }
    EXPECT_EQ(LineCodec::encode(ServerMessage{server::RecoveryNeeded{}}), "{\"recoveryNeeded\":{}}\n");
    // The unknown key "later" must be ignored: a case without fields still decodes when a newer
    // sender adds one to it.
    EXPECT_TRUE(std::holds_alternative<server::RecoveryNeeded>(
        LineCodec::decodeServerFrame(R"({"recoveryNeeded":{"later":1}})").message));
}

// Covers the trimming by itself first, then its effect on an encoded message.
TEST(AccountMessages, SignInCodeLosesBlanksAtItsEndsOnly) {
    // The second value is what signInCode must return, with nullopt standing for input made of
    // blanks alone or of nothing. The third row also shows that a space between digits survives.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"123456", "123456"},
        {" \t 123456\t ", "123456"},
        // No-break and ideographic spaces are space separators too.
        {"\u00a0123 456\u3000", "123 456"},
        // Line breaks are no blanks: they stay.
        {"\n123456", "\n123456"},
        {"", std::nullopt},
        {" \t\u2003 ", std::nullopt},
    };
    for (const auto& [typed, sent] : cases) {
        // The typed text is added to the failure message, because the loop would otherwise not
        // tell which row failed.
        EXPECT_EQ(client::signInCode(typed), sent) << typed;
    }
    // A blank code leaves the key out, never an empty text.
    const client::ChangePassword change{
        .password = " old ", .newPassword = "secret1", .code = client::signInCode("  ")};
    // The password keeps its blanks, as " old " shows: only the code is trimmed, since blanks can
    // be a real part of a password.
    EXPECT_EQ(LineCodec::encode(ClientMessage{change}, 2),
              R"({"changePassword":{"newPassword":"secret1","password":" old "},"id":2})"
              "\n");
}

// Test failures print whole messages, so a secret that reached the printer would end up in test
// logs.
TEST(AccountMessages, PrintingHidesPasswordsCodesTokensAndSecrets) {
    const std::string secret = "hunter22";
    // Each row pairs a printed message with a word that must stay readable in it. The same secret
    // fills the sensitive fields, so one search covers a whole row; secret + "x" and the otpauth
    // address contain it too, and a leak through either is found as well.
    const std::vector<std::pair<std::string, std::string>> printed{
        {::testing::PrintToString(ClientMessage{client::ChangePassword{secret, secret + "x", secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::MakeRecoveryCode{secret, secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::MakeClassicPassword{secret, secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::DeleteAccount{secret, secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::StartTwoFactor{secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::ConfirmTwoFactor{secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::TurnOffTwoFactor{secret, secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::AddAPNsToken{secret, true}}), ""},
        {::testing::PrintToString(ClientMessage{client::RemoveAPNsToken{secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::AddPushSubscription{"https://push", "key", secret}}),
         ""},
        {::testing::PrintToString(ClientMessage{client::SetHistoryBackup{secret}}), ""},
        {::testing::PrintToString(ClientMessage{client::AdminActionMessage{
             AdminAction{.kind = "resetPassword", .target = "17", .password = secret}}}),
         "resetPassword"},
        {::testing::PrintToString(ServerMessage{
             server::AdminDone{"Temporary password: " + secret, std::vector<std::string>{secret}}}),
         ""},
        {::testing::PrintToString(ServerMessage{server::RecoveryCode{secret}}), ""},
        {::testing::PrintToString(
             ServerMessage{server::TwoFactorSetup{secret, "otpauth://totp/a?secret=" + secret}}),
         ""},
        {::testing::PrintToString(ServerMessage{server::RememberedDeviceMessage{secret}}), ""},
        {::testing::PrintToString(
             ServerMessage{server::ClassicPassword{.made = 5, .password = secret, .tocPort = 9898}}),
         "9898"},
        {::testing::PrintToString(ServerMessage{server::KeysPublished{"d", 3, secret}}), ""},
        {::testing::PrintToString(ServerMessage{server::HistoryBackup{secret}}), ""},
        {::testing::PrintToString(ServerMessage{server::Ticket{"chess", secret, 1}}), "chess"},
    };
    for (const auto& [text, shown] : printed) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
        // Without this check a printer that silently left the field out would pass, and a reader
        // could not tell a hidden value from an absent one.
        EXPECT_NE(text.find("<redacted>"), std::string::npos) << text;
        // Guards against hiding too much: the port 9898, the app "chess" and the action
        // "resetPassword" must still be there to make a failure useful.
        EXPECT_NE(text.find(shown), std::string::npos) << text;
    }
    // An absent secret prints as absent, not as "<redacted>".
    EXPECT_EQ(::testing::PrintToString(client::ChangePassword{"a", "b", std::nullopt}),
              R"(changePassword{"newPassword":"<redacted>","password":"<redacted>"})");
}

// A case without printing of its own shows as its JSON; printing it must not go round through the
// whole set's printing again.
TEST(AccountMessages, CasesWithoutPrintingOfTheirOwnPrintAsTheirJson) {
    // Printing gives the bare JSON, without the line feed that LineCodec::encode puts at the end.
    EXPECT_EQ(::testing::PrintToString(ClientMessage{client::Ping{}}), R"({"ping":{}})");
    EXPECT_EQ(::testing::PrintToString(ClientMessage{client::Im{.to = "ada", .text = "hi"}}),
              R"({"im":{"text":"hi","to":"ada"}})");
    EXPECT_EQ(::testing::PrintToString(ServerMessage{server::Error{.message = "no"}}),
              R"({"error":{"message":"no"}})");
}

// The decoding failure of a whole line, as kind and path.
std::pair<DecodeError::Kind, std::string> failure(const char* text) {
    // Only a DecodeError is caught. A typing mistake in a test's JSON surfaces as the parser's own
    // exception instead of passing for a decoding failure.
    try {
        decodeMessage<ServerMessage>(json::parse(text));
    } catch (const DecodeError& error) {
        return {error.kind(), error.pathText()};
    }
    // ADD_FAILURE records the failure and carries on; FAIL() would not compile here, as it returns
    // from the function without a value.
    ADD_FAILURE() << "decoded: " << text;
    return {};
}

// The first half shows that a missing key and an explicit null both decode to an absent optional;
// the table then checks which error is reported for bad input.
TEST(OperatorMessages, AbsentOptionalsAndTheFirstFailureInFieldOrder) {
    const auto done = decodeMessage<ServerMessage>(json::parse(R"({"adminDone":{"message":"Done."}})"));
    EXPECT_FALSE(std::get<server::AdminDone>(*done).codes);
    // madeCodes gives an empty list for absent codes, so its callers need not test the optional
    // first.
    EXPECT_TRUE(std::get<server::AdminDone>(*done).madeCodes().empty());
    // Encoding the decoded message must not bring in a "codes" key, neither as null nor as an
    // empty list.
    EXPECT_EQ(LineCodec::encode(*done), "{\"adminDone\":{\"message\":\"Done.\"}}\n");
    const auto nullCodes =
        decodeMessage<ServerMessage>(json::parse(R"({"adminDone":{"message":"m","codes":null}})"));
    EXPECT_FALSE(std::get<server::AdminDone>(*nullCodes).codes);
    const auto codes =
        decodeMessage<ServerMessage>(json::parse(R"({"adminDone":{"message":"m","codes":["A","B"]}})"));
    EXPECT_EQ(std::get<server::AdminDone>(*codes).madeCodes(), (std::vector<std::string>{"A", "B"}));

    const auto waiting =
        decodeMessage<ServerMessage>(json::parse(R"({"adminWaiting":{"reports":2,"pictures":0}})"));
    // Only "inbox" and "gallery" may be missing; the table below shows that leaving out "pictures"
    // is an error.
    EXPECT_EQ(std::get<server::AdminWaiting>(*waiting).inbox, std::nullopt);
    EXPECT_EQ(std::get<server::AdminWaiting>(*waiting).gallery, std::nullopt);

    using Kind = DecodeError::Kind;
    // The third row has two faults, a text for "reports" and no "pictures"; the expected error
    // names "reports", so the earlier field decides. The fourth separates the kinds: 1.5 is a
    // number, hence not a wrong type, but it is no whole number and so an invalid value.
    const std::pair<const char*, std::pair<Kind, std::string>> failures[] = {
        {R"({"adminDone":{"message":"m","codes":"ABC"}})", {Kind::wrongType, "adminDone.codes"}},
        {R"({"adminWaiting":{"reports":2}})", {Kind::missingKey, "adminWaiting.pictures"}},
        {R"({"adminWaiting":{"reports":"2"}})", {Kind::wrongType, "adminWaiting.reports"}},
        {R"({"adminWaiting":{"reports":2,"pictures":1.5}})", {Kind::invalidValue, "adminWaiting.pictures"}},
        {R"({"challenged":{"id":"c","from":"a","fromNumber":1,"app":"x","game":"g","gameName":"G",
            "expiresAt":9,"rated":"yes"}})",
         {Kind::wrongType, "challenged.rated"}},
        {R"({"classicPassword":{"made":"soon"}})", {Kind::wrongType, "classicPassword.made"}},
    };
    for (const auto& [text, expected] : failures) {
        EXPECT_EQ(failure(text), expected) << text;
    }
}

TEST(OperatorMessages, ReportEvidenceAndReasonWords) {
    // Starts with a list that is present but empty, which must be told apart from no list at all.
    client::Report report{
        .name = "mallory", .reason = ReportReason::spam, .evidence = std::vector<ReportedLine>{}};
    EXPECT_EQ(LineCodec::encode(ClientMessage{report}, 1),
              R"({"id":1,"report":{"evidence":[],"name":"mallory","reason":"spam"}})"
              "\n");
    // Once the optional is reset the key disappears, where the empty list was written as [].
    report.evidence.reset();
    EXPECT_EQ(LineCodec::encode(ClientMessage{report}, 1),
              R"({"id":1,"report":{"name":"mallory","reason":"spam"}})"
              "\n");
    try {
        decodeMessage<ClientMessage>(json::parse(R"({"report":{"name":"m","reason":"rude"}})"));
        // Reached only when the unknown reason was accepted; without it the test would pass
        // although nothing was thrown.
        FAIL();
    } catch (const DecodeError& error) {
        // "rude" has the right type, a text, so the failure is an invalid value. Reasons are a
        // closed set, unlike the challenge states tested below.
        EXPECT_EQ(error.kind(), DecodeError::Kind::invalidValue);
        EXPECT_EQ(error.pathText(), "report.reason");
    }
}

TEST(AppMessages, ChallengeStatesAreOpenAndOnlyAcceptedKeepsAChallengeOpen) {
    const auto update = decodeMessage<ServerMessage>(
        json::parse(R"({"challengeUpdate":{"id":"c7","state":"tableBroke","extra":[1]}})"));
    const auto& value = std::get<server::ChallengeUpdate>(*update);
    // An unknown state is no decoding error: its word is kept as it came and compares equal to a
    // state built from the same word.
    EXPECT_EQ(value.state, ChallengeState("tableBroke"));
    EXPECT_FALSE(value.message);
    // The unknown state word survives the round trip, whereas the unknown key "extra" is gone
    // after encoding.
    EXPECT_EQ(LineCodec::encode(*update), "{\"challengeUpdate\":{\"id\":\"c7\",\"state\":\"tableBroke\"}}\n");
    // The made-up state is listed on purpose: a state this client does not know must close the
    // challenge, or it would stay open with nothing to end it.
    for (const ChallengeState& state :
         {ChallengeState::ready, ChallengeState::declined, ChallengeState::expired, ChallengeState::cancelled,
          ChallengeState("tableBroke")}) {
        EXPECT_TRUE(state.closesChallenge()) << state.rawValue;
    }
    EXPECT_FALSE(ChallengeState::accepted.closesChallenge());
    // States are compared by exact letters, so a capital makes a different state.
    EXPECT_FALSE(ChallengeState("Accepted") == ChallengeState::accepted);
}

} // namespace
} // namespace velmorin
