// The operators' actions: which need the operator's password, how the panes' rules shape them, and
// that the password never shows in printed values or error messages.
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// These tests pin down how an operator's action is shaped and guarded. Sample actions go through
// the round trip first; then a table fixes when a password is needed, and the factory functions
// are checked through the JSON they encode to. The last tests put a recognisable password into an
// action and search printed values and coding errors for it.
VELMORIN_ROUND_TRIP(AdminAction, R"json({"kind":"resolveReport","reportID":31,"resolution":"suspend","days":7,
    "reason":"","text":"Please stop.","password":"pw"})json");
// The days are written 30.0 here and as a whole 7 above. JSON values of nlohmann compare numbers
// by value, so 30.0 and 30 count as equal.
VELMORIN_ROUND_TRIP(AdminAction,
                    R"json({"kind":"createInvites","count":5,"uses":2,"days":30.0,"text":"For the club",
    "welcome":""})json");
// A suspension may last part of a day, so the fraction has to survive.
VELMORIN_ROUND_TRIP(AdminAction, R"json({"kind":"suspend","target":"42","reason":"spam","days":7.5})json");
// An allowance without any number is still a valid action; the absent members must stay absent.
VELMORIN_ROUND_TRIP(AdminAction, R"json({"kind":"setInviteAllowance","target":"42"})json");

TEST(AdminAction, NeedsPassword) {
    const struct {
        const char* kind;
        // Absent and empty are separate cases in the table: both std::nullopt and "" occur with
        // resolveReport, and neither asks for a password.
        std::optional<std::string> resolution;
        bool needed;
    } cases[] = {
        // The seven kinds need it whatever else the action holds.
        {"ban", std::nullopt, true},
        {"suspend", "dismiss", true},
        {"resetPassword", std::nullopt, true},
        {"unban", std::nullopt, true},
        {"rename", "warn", true},
        {"mediaApproval", std::nullopt, true},
        {"galleryApproval", std::nullopt, true},
        {"kick", "ban", false},
        {"clearWarning", std::nullopt, false},
        {"notice", std::nullopt, false},
        {"deleteRoom", std::nullopt, false},
        {"takeDownShare", std::nullopt, false},
        {"createInvites", std::nullopt, false},
        {"hostReply", std::nullopt, false},
        // A report resolution needs it only for a ban or a suspension.
        {"resolveReport", "ban", true},
        {"resolveReport", "suspend", true},
        {"resolveReport", "dismiss", false},
        {"resolveReport", "warn", false},
        {"resolveReport", "kick", false},
        {"resolveReport", std::nullopt, false},
        {"resolveReport", "", false},
        // Words are case-sensitive.
        {"Ban", std::nullopt, false},
        {"BAN", std::nullopt, false},
        {"resolveReport", "Ban", false},
        {"ResolveReport", "ban", false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const AdminAction action{.kind = c.kind, .target = "42", .resolution = c.resolution};
        EXPECT_EQ(action.needsPassword(), c.needed) << c.kind << " " << c.resolution.value_or("(none)");
        // The answer depends on the kind and the resolution only. Filling in the password must not
        // turn a needed one into an unneeded one, so the same expectation is checked again.
        AdminAction withPassword = action;
        withPassword.password = "pw";
        EXPECT_EQ(withPassword.needsPassword(), c.needed) << c.kind;
    }
}

// The 14 days given with a warning are dropped, while the empty reason and text are still written
// as empty strings.
TEST(AdminAction, ReportResolutionKeepsDaysOnlyForASuspension) {
    const AdminAction warned = AdminAction::resolveReport(9, "warn", 14, "", "");
    EXPECT_EQ(
        encodeRecord(warned),
        nlohmann::json::parse(
            R"json({"kind":"resolveReport","reportID":9,"resolution":"warn","reason":"","text":""})json"));

    const AdminAction suspended = AdminAction::resolveReport(9, "suspend", 7, "for the record", "Stop it.");
    EXPECT_EQ(encodeRecord(suspended), nlohmann::json::parse(R"json({"kind":"resolveReport","reportID":9,
        "resolution":"suspend","days":7,"reason":"for the record","text":"Stop it."})json"));
    // An action built by the factory must meet the same rule as the hand-filled ones in the table
    // above.
    EXPECT_TRUE(suspended.needsPassword());
}

// The mode travels in the text member. With "reported" even 0 days are written, since zero is a
// value and not an absence; with "off" the 14 days are left out.
TEST(AdminAction, PictureApprovalCarriesNewMemberDaysOnlyWhenReported) {
    EXPECT_EQ(encodeRecord(AdminAction::mediaApproval("reported", 0)),
              nlohmann::json::parse(R"json({"kind":"mediaApproval","text":"reported","days":0})json"));
    EXPECT_EQ(encodeRecord(AdminAction::mediaApproval("off", 14)),
              nlohmann::json::parse(R"json({"kind":"mediaApproval","text":"off"})json"));
}

// Trimming covers Unicode blanks too, here U+3000 and U+2028, and a reply with nothing left yields
// no action. Only the ends are trimmed: the line break and the indentation before "we'll look."
// stay.
TEST(AdminAction, HostReplyIsTrimmedAndNeverEmpty) {
    EXPECT_FALSE(AdminAction::hostReply("ada", " \n\t\u3000\r\n "));
    EXPECT_FALSE(AdminAction::hostReply("ada", ""));
    const auto reply = AdminAction::hostReply("ada", "\n  Thanks,\n  we'll look.\u2028 ");
    ASSERT_TRUE(reply);
    EXPECT_EQ(encodeRecord(*reply),
              nlohmann::json::parse(
                  R"json({"kind":"hostReply","target":"ada","text":"Thanks,\n  we'll look."})json"));
}

// A whole number in the JSON reads as the same floating-point value, 7 as 7.0, but the string "7"
// is refused and not converted.
TEST(AdminAction, DaysKeepTheirValue) {
    const auto whole =
        decodeRecord<AdminAction>(nlohmann::json::parse(R"json({"kind":"suspend","days":7})json"));
    EXPECT_EQ(whole.days, 7.0);
    const auto half =
        decodeRecord<AdminAction>(nlohmann::json::parse(R"json({"kind":"suspend","days":7.5})json"));
    EXPECT_EQ(half.days, 7.5);
    EXPECT_TRUE(
        testing::failsAt<AdminAction>(nlohmann::json::parse(R"json({"kind":"suspend","days":"7"})json"),
                                      DecodeError::Kind::wrongType, "days"));
}

TEST(AdminAction, PasswordNeverPrinted) {
    const AdminAction action{.kind = "ban", .target = "42", .reason = "spam", .password = "hunter2"};
    const std::string printed = ::testing::PrintToString(action);
    EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
    // The marker shows that a password was set, and finding "spam" shows that the other members
    // still print. Without these two checks an empty printout would pass.
    EXPECT_NE(printed.find("<redacted>"), std::string::npos) << printed;
    EXPECT_NE(printed.find("spam"), std::string::npos) << printed;

    // GoogleTest prints an optional by printing the value inside it, so this path must reach the
    // redacting printer too.
    const std::string optional = ::testing::PrintToString(std::optional<AdminAction>(action));
    EXPECT_EQ(optional.find("hunter2"), std::string::npos) << optional;

    // A text that JSON cannot hold still prints, without the password.
    AdminAction broken = action;
    // The byte 0xff occurs nowhere in valid UTF-8. The fixed text expected below replaces the
    // whole action, so no member's value appears in it.
    broken.reason = std::string("\xff");
    EXPECT_EQ(::testing::PrintToString(broken), "AdminAction{a text is not UTF-8}");

    // With no password set there is nothing to redact, and the marker must not suggest otherwise.
    const AdminAction without{.kind = "kick", .target = "42"};
    EXPECT_EQ(::testing::PrintToString(without).find("<redacted>"), std::string::npos);
}

TEST(AdminAction, PasswordNeverInCodingErrors) {
    // The object is built in memory because nlohmann's parser would reject the bad byte before
    // decodeRecord saw it.
    nlohmann::json json = {{"kind", "ban"}, {"password", std::string("hunter2\xff")}};
    try {
        decodeRecord<AdminAction>(json);
        // Without this line a decode that throws nothing would let the test pass. The same holds
        // for the encode below.
        ADD_FAILURE() << "decoded a password that is not UTF-8";
    } catch (const DecodeError& error) {
        // The error may name the member that failed, but not quote its value.
        EXPECT_EQ(error.pathText(), "password");
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
    }
    // The same bad byte in the other direction: here the failure comes from encoding, with an
    // error type of its own.
    const AdminAction action{.kind = "ban", .password = std::string("hunter2\xff")};
    try {
        encodeRecord(action);
        ADD_FAILURE() << "encoded a password that is not UTF-8";
    } catch (const EncodeError& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace velmorin
