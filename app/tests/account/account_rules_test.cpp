// The rules of the account views as tables: what each line says and when each action is enabled.
#include "app/account/account_rules.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/std_text.hpp"
#include "testing/server/totp.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace velmorin {
namespace {

using namespace AccountRules;

// Without a number the hash and both spaces stay, so the line keeps its shape while the number is
// unknown.
TEST(AccountRules, SignedOnAsKeepsTwoSpacesAndABareHashWithoutANumber) {
    EXPECT_EQ(signedOnAs("Ada", 1001).sent(), "Ada  #1001");
    EXPECT_EQ(signedOnAs("Ada", std::nullopt).sent(), "Ada  #");
    // A name with an override is its own piece: it can't turn the number after it around.
    const Sentence hostile = signedOnAs("\u05E9\u202Eb", 1009);
    // ASSERT stops the test here, since front() on an empty list is undefined. The checks below
    // want the right-to-left override kept in the name's own piece, not stripped from it.
    ASSERT_FALSE(hostile.pieces().empty());
    EXPECT_TRUE(hostile.pieces().front().outside);
    EXPECT_EQ(hostile.pieces().front().text, "\u05E9\u202Eb");
}

// The first entry of a name decides both spelling and number. An empty name is treated like any
// other: the entries numbered 1 and 2 with no name leave one row, number 1.
TEST(AccountRules, TheBlockListHasOneRowPerNameWhateverItsCaseTheFirstSpellingWithItsNumber) {
    // Reduces the rows to pairs of name and number, which compare with == against a plain list.
    const auto rows = [](const std::vector<BlockedMember>& blocked) {
        std::vector<std::pair<std::string, int64_t>> shown;
        for (const BlockedMember& row : blockedRows(blocked)) {
            shown.emplace_back(OutsideText::bytes(row.name), row.number);
        }
        return shown;
    };
    using Rows = std::vector<std::pair<std::string, int64_t>>;
    // Three spellings and one exact repeat give a single row: 1005 came first, so 9001 and 9002
    // are dropped.
    EXPECT_EQ(rows({{"Hedy", 1005}, {"hedy", 9001}, {"HEDY", 9002}, {"Hedy", 1005}}), (Rows{{"Hedy", 1005}}));
    // Distinct names keep the server's order; a later spelling never replaces the first.
    EXPECT_EQ(rows({{"mallory", 7}, {"Hedy", 1005}, {"MALLORY", 8}, {"", 1}, {"", 2}}),
              (Rows{{"mallory", 7}, {"Hedy", 1005}, {"", 1}}));
    // Beyond ASCII the case is folded: "\u00C5SA" and "\u00E5sa" are one name, "Asa" another.
    EXPECT_EQ(rows({{"\u00C5SA", 3}, {"\u00E5sa", 4}, {"Asa", 5}}), (Rows{{"\u00C5SA", 3}, {"Asa", 5}}));
    EXPECT_TRUE(rows({}).empty());
}

// The replacement needs six characters as a reader counts them. Five times "e" with a combining
// accent is ten code points but five characters, so it is refused. A current password of one space
// passes because nothing is trimmed.
TEST(AccountRules, ChangePasswordCountsGraphemesUntrimmedAndWantsACodeOnlyWhileCodesAreOn) {
    struct Case {
        PasswordChange input;
        bool enabled;
    };
    // Fields left out of an input keep their defaults, so a row names just what matters to it.
    // Designated initialisers must follow the order in which the struct declares its fields. A
    // code of one space is enough when needsCode is set: presence is asked for here, not form.
    const Case cases[] = {
        {{.current = "old", .replacement = "12345"}, false},
        {{.current = "old", .replacement = "123456"}, true},
        // Six characters of more than six bytes count as six.
        {{.current = "old", .replacement = "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"}, true},
        {{.current = "old", .replacement = "e\u0301e\u0301e\u0301e\u0301e\u0301"}, false},
        {{.current = " ", .replacement = "123456"}, true},
        {{.current = "", .replacement = "123456"}, false},
        {{.current = "old", .replacement = "123456", .needsCode = true}, false},
        {{.current = "old", .replacement = "123456", .code = " ", .needsCode = true}, true},
        {{.current = "old", .replacement = "123456", .working = true}, false},
    };
    for (const Case& c : cases) {
        // The streamed input names the row that failed, as all rows share this one line.
        EXPECT_EQ(canChangePassword(c.input), c.enabled) << c.input.current << "/" << c.input.replacement;
    }
    // The comparison is exact, so a difference in case alone is a mismatch.
    EXPECT_FALSE(passwordsMatch("secret1", "secret2"));
    EXPECT_FALSE(passwordsMatch("Secret", "secret"));
    EXPECT_TRUE(passwordsMatch("secret", "secret"));
}

TEST(AccountRules, DeletionAndTheOtherPasswordRequestsWaitForEveryField) {
    EXPECT_FALSE(canDelete({.understood = false, .password = "pw"}));
    EXPECT_FALSE(canDelete({.understood = true, .password = ""}));
    EXPECT_TRUE(canDelete({.understood = true, .password = "pw"}));
    // An absent code blocks deletion when needsCode is set, and the "1" in the next check is
    // enough to lift that. Whether a code is right isn't decided by this rule.
    EXPECT_FALSE(canDelete({.understood = true, .password = "pw", .needsCode = true}));
    EXPECT_TRUE(canDelete({.understood = true, .password = "pw", .code = "1", .needsCode = true}));
    EXPECT_FALSE(canDelete({.understood = true, .password = "pw", .working = true}));
    // The arguments are password, code, whether a code is needed, and whether a request is
    // running. A password of one space and a code of two are accepted, so neither is trimmed; a
    // running request refuses even a complete form.
    EXPECT_TRUE(canMakeWithPassword(" ", "", false, false));
    EXPECT_FALSE(canMakeWithPassword("pw", "", true, false));
    EXPECT_TRUE(canMakeWithPassword("pw", "  ", true, false));
    EXPECT_FALSE(canMakeWithPassword("pw", "1", true, true));
    // Each grey button says the first thing it waits for.
    EXPECT_EQ(deleteNotYet({.understood = false, .password = ""}), notUnderstoodText);
    // Password and code are both missing here and the password is named, so the reasons follow a
    // fixed order: consent, password, code.
    EXPECT_EQ(deleteNotYet({.understood = true, .password = "", .needsCode = true}), noPasswordText);
    EXPECT_EQ(deleteNotYet({.understood = true, .password = "pw", .needsCode = true}), noCodeText);
    // A running request outranks all of these, even missing consent.
    EXPECT_EQ(deleteNotYet({.understood = false, .working = true}), workingText);
    // The new password is too short as well, but the missing current one is named first. In the
    // next check "five5" has five characters, one below the limit.
    EXPECT_EQ(changePasswordNotYet({.current = "", .replacement = "x"}), noCurrentPasswordText);
    EXPECT_EQ(changePasswordNotYet({.current = "pw", .replacement = "five5"}), shortPasswordText);
    EXPECT_EQ(turnOnNotYet("12345", false), sixDigitsText);
    EXPECT_EQ(turnOffNotYet("pw", "", false), noCodeText);
}

// Characters with a numeric value are counted and the others skipped: "12345a6" and "123 456" both
// count six, while "12345a" counts five. In the last row the one-half sign is the sixth.
TEST(AccountRules, TurnOnWantsExactlySixNumberCharactersAndTurnOffAnyCode) {
    struct Case {
        std::string code;
        bool enabled;
    };
    const Case cases[] = {
        {"123456", true},
        {"123 456", true},
        {"12345", false},
        {"1234567", false},
        {"12345a", false},
        {"12345a6", true},
        // Digits of other scripts, and other characters with a numeric value, count.
        {"١٢٣٤٥٦", true},
        {"12345\u00BD", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canTurnOn(c.code, false), c.enabled) << c.code;
    }
    // The last argument marks a running request, which refuses even a complete code.
    EXPECT_FALSE(canTurnOn("123456", true));
    // Turning off takes any code that isn't empty, even a letter, and a password of one space; an
    // empty password or code is refused.
    EXPECT_TRUE(canTurnOff("pw", "x", false));
    EXPECT_TRUE(canTurnOff(" ", "x", false));
    EXPECT_FALSE(canTurnOff("pw", "", false));
    EXPECT_FALSE(canTurnOff("", "1", false));
    // The first flag outranks the second: once it is true the step is `confirmed` either way.
    // Otherwise the second flag decides between `password` and `key`.
    EXPECT_EQ(turnOnStep(false, false), TurnOnStep::password);
    EXPECT_EQ(turnOnStep(false, true), TurnOnStep::key);
    EXPECT_EQ(turnOnStep(true, true), TurnOnStep::confirmed);
    EXPECT_EQ(turnOnStep(true, false), TurnOnStep::confirmed);
}

TEST(AccountRules, OnlyAnOtpauthSetupLinkIsOpened) {
    // The scheme is matched without regard to case, so the capital form passes too. The bare word
    // "otpauth" in the list below is no link and is refused.
    EXPECT_TRUE(opensSetupLink("otpauth://totp/Velmorin:ada?secret=ABCD&issuer=Velmorin"));
    EXPECT_TRUE(opensSetupLink("OTPAUTH://totp/x?secret=ABCD"));
    for (const char* link : {"https://evil.example/x", "file:///etc/passwd", "javascript:alert(1)", "otpauth",
                             "not a link", ""}) {
        EXPECT_FALSE(opensSetupLink(link)) << link;
    }
    // Just a known true adds the suffix; an unknown answer is shown like a false one.
    EXPECT_EQ(deviceName("Laptop", true), "Laptop (this computer)");
    EXPECT_EQ(deviceName("Laptop", std::nullopt), "Laptop");
    EXPECT_EQ(deviceName("Laptop", false), "Laptop");
}

TEST(AccountRules, ReportTextsAndPreviewHeights) {
    // For a single message the number is left out and the noun is singular.
    EXPECT_EQ(evidenceToggleText(1, "this conversation").sent(),
              "Include the last message from this conversation");
    EXPECT_EQ(evidenceToggleText(20, "your conversation").sent(),
              "Include the last 20 messages from your conversation");
    // The height is 14 plus 16 for each message: one gives 30 and five give 94. Six give 110,
    // which is also the ceiling, so 7 and 20 stay there.
    EXPECT_EQ(evidencePreviewHeight(1), 30);
    EXPECT_EQ(evidencePreviewHeight(5), 94);
    EXPECT_EQ(evidencePreviewHeight(6), 110);
    EXPECT_EQ(evidencePreviewHeight(7), 110);
    EXPECT_EQ(evidencePreviewHeight(20), 110);
    // Of the pairs tried, blocking follows just when the first flag is true and the second false;
    // a true second flag cancels it.
    EXPECT_TRUE(blocksAfterReport(true, false));
    EXPECT_FALSE(blocksAfterReport(true, true));
    EXPECT_FALSE(blocksAfterReport(false, false));
}

TEST(AccountRules, BuddyRequestsAndTheOperatorsNotice) {
    EXPECT_EQ(buddyRequestText({.name = "Grace", .number = 1002}),
              "Grace (#1002) would like to add you to their buddy list.");
    // The count includes the request on show: 3 waiting means 2 more, and 1 means there is nothing
    // to add.
    EXPECT_EQ(moreWaiting(1), std::nullopt);
    EXPECT_EQ(moreWaiting(3), "2 more waiting");
    struct Case {
        std::string text;
        std::string shown;
    };
    // The prefix is removed where it opens the whole text, and once: a doubled prefix loses its
    // first copy. The start of a later line doesn't count as the opening. The name inside the
    // prefix may vary, as the second row shows.
    const Case cases[] = {
        {"A message from the Velmorin operators: Maintenance at noon.", "Maintenance at noon."},
        {"A message from the Blimmet operators: Old name.", "Old name."},
        {"Maintenance at noon.", "Maintenance at noon."},
        {"Hi. A message from the Velmorin operators: kept.",
         "Hi. A message from the Velmorin operators: kept."},
        {"First line\nA message from the Velmorin operators: kept.",
         "First line\nA message from the Velmorin operators: kept."},
        {"A message from the Velmorin operators: A message from the Velmorin operators: twice",
         "A message from the Velmorin operators: twice"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noticeText(c.text), c.shown) << c.text;
    }
}

TEST(AccountRules, ClassicAddressesAndTheFirstEightCharacters) {
    // Covers the missing values: without a host the texts say "this server", and an empty screen
    // name becomes "your screen name". msnDomain is unset here too, so the MSN address ends in
    // "this server".
    const ClassicPlace nowhere{.host = std::nullopt, .screenName = ""};
    const ClassicPlace here{.host = "chat.example", .screenName = "Ada", .msnDomain = "msn.example"};
    ClassicPasswordInfo both{.tocPort = 9898, .oscarPort = 5190};
    // With both ports known, the OSCAR port leads and the TOC port follows in brackets. A TOC port
    // alone takes the main place, and with no port the text ends at the host.
    EXPECT_EQ(classicAddress(nowhere, both).sent(),
              "this server, port 5190 (or 9898 for TOC clients like TiK)");
    EXPECT_EQ(classicAddress(here, ClassicPasswordInfo{.tocPort = 9898}).sent(), "chat.example, port 9898");
    EXPECT_EQ(classicAddress(here, std::nullopt).sent(), "chat.example");
    EXPECT_EQ(classicAddress(here, ClassicPasswordInfo{}).sent(), "chat.example");
    // With no port to report the text is wholly empty, without the leading space that the filled
    // texts below carry to follow another sentence.
    EXPECT_EQ(otherClassicClients(here, std::nullopt).sent(), "");
    EXPECT_EQ(otherClassicClients(here, ClassicPasswordInfo{}).sent(), "");
    EXPECT_EQ(otherClassicClients(nowhere, ClassicPasswordInfo{.ymsgPort = 5050, .msnpPort = 1863}).sent(),
              " Yahoo Messenger connects on port 5050. MSN Messenger connects on port 1863, signing in as "
              "your screen "
              "name@this server.");
    // The part after the @ is msnDomain and not the host, although a host is known here too.
    EXPECT_EQ(otherClassicClients(here, ClassicPasswordInfo{.msnpPort = 1863}).sent(),
              " MSN Messenger connects on port 1863, signing in as Ada@msn.example.");
    // The names are outside pieces: however long or turned, the words around them stand.
    testing::expectWordsKept(
        [](const std::string& name) {
            return otherClassicClients(ClassicPlace{.host = name, .screenName = name},
                                       ClassicPasswordInfo{.msnpPort = 1863});
        },
        {" MSN Messenger connects on port 1863, signing in as ", "@", "."});
    // No information and information without a password differ: the first gives no status at all,
    // the second says "Off".
    EXPECT_EQ(classicStatus(here, std::nullopt), std::nullopt);
    EXPECT_EQ(classicStatus(here, ClassicPasswordInfo{})->sent(),
              "Off: classic clients can't sign on as you.");
    // The sentence is checked by its start, middle and end, so the wording of the date between
    // them isn't fixed by this test.
    const std::string on =
        classicStatus(
            here, ClassicPasswordInfo{.made = Date(std::chrono::seconds(1'700'000'000)), .oscarPort = 5190})
            ->sent();
    EXPECT_EQ(on.rfind("On since ", 0), 0U);
    EXPECT_NE(on.find(". Classic clients connect to chat.example, port 5190."), std::string::npos);
    EXPECT_EQ(on.back(), '.');
    EXPECT_NE(
        classicInstructions(here, std::nullopt, 1001).sent().find("your Vel # (1001), and ICQ takes only "),
        std::string::npos);
    // Without a number the brackets go as well, and the comma follows the hash directly.
    EXPECT_NE(
        classicInstructions(here, std::nullopt, std::nullopt).sent().find("your Vel #, and ICQ takes only "),
        std::string::npos);
    // Gives the length of the first eight characters, or of the whole text when it is shorter. In
    // the flag case below, the flag takes four units and the seven letters after it one each,
    // which makes 11.
    EXPECT_EQ(markedLength("abcde"), 5);
    EXPECT_EQ(markedLength("abcdefghijkl"), 8);
    // Graphemes, in UTF-16 units: a flag is one character of four units.
    EXPECT_EQ(markedLength("\U0001F1E9\U0001F1EAabcdefghij"), 11);
}

TEST(AccountRules, VisibleToSuggestionsAndTheTypedName) {
    std::map<std::string, Presence> buddies;
    // One buddy for each reason to be left out: Dan is pending, Host matches the predicate, and
    // eve is already listed under another case. A `pending` of false counts like an absent one, so
    // Bob stays.
    for (const auto& [name, pending] :
         std::vector<std::pair<std::string, std::optional<bool>>>{{"carol", std::nullopt},
                                                                  {"Bob", false},
                                                                  {"alice", std::nullopt},
                                                                  {"Dan", true},
                                                                  {"Host", std::nullopt},
                                                                  {"eve", std::nullopt}}) {
        buddies[name] = Presence{.name = name, .pending = pending};
    }
    const std::vector<BuddySummary> listed{{.number = 9, .name = "EVE"}};
    const auto isHost = [](const std::string& name) { return name == "Host"; };
    // The order ignores case. The map itself is ordered by bytes and would put "Bob" before
    // "alice", so the names must be sorted again.
    EXPECT_EQ(visibleToSuggestions(buddies, listed, isHost),
              (std::vector<std::string>{"alice", "Bob", "carol"}));
    // Spaces and tabs are trimmed at both ends, as are the no-break and the ideographic space in
    // the next check. A name of nothing else gives std::nullopt rather than an empty string.
    EXPECT_EQ(typedName("  bob\t"), "bob");
    EXPECT_EQ(typedName("\u00A0bob\u3000"), "bob");
    EXPECT_EQ(typedName(" \t "), std::nullopt);
    // A line break isn't among the trimmed characters and stays in the name.
    EXPECT_EQ(typedName("\nbob"), "\nbob");
}

TEST(AccountRules, InviteAllowanceAndDetails) {
    EXPECT_EQ(allowanceText(1, 0), "1 invite left this month");
    EXPECT_EQ(allowanceText(2, 0), "2 invites left this month");
    // The number is printed without a thousands separator.
    EXPECT_EQ(allowanceText(1234, 0), "1234 invites left this month");
    // The second argument is a time in milliseconds and appears in the text just when no invites
    // are left. The expected date comes from mediumDate, so the check doesn't fix a date format.
    const std::string none = allowanceText(0, 1'700'000'000'000);
    EXPECT_EQ(none, "No invites left this month. More on " + mediumDate(1'700'000'000'000) + ".");
    // A used invite without a known user still gets a full sentence.
    EXPECT_EQ(inviteDetail({.status = "used"}).sent(), "Used by someone");
    EXPECT_EQ(inviteDetail({.status = "used", .usedBy = "Grace"}).sent(), "Used by Grace");
    EXPECT_EQ(inviteDetail({.status = "cancelled"}).sent(), "Cancelled");
    EXPECT_EQ(inviteDetail({.status = "expired"}).sent(), "Expired");
    EXPECT_EQ(inviteDetail({.status = "available"}).sent(), "Good until used");
    // A status with no wording of its own falls through to the expiry, so "paused" shows the date.
    // With no expiry, as in the check above, the text is "Good until used".
    EXPECT_EQ(inviteDetail({.expiresAt = 1'700'000'000'000, .status = "paused"}).sent(),
              "Good until " + mediumDate(1'700'000'000'000));
    testing::expectWordsKept(
        [](const std::string& name) { return inviteDetail({.status = "used", .usedBy = name}); },
        {"Used by "});
    testing::expectWordsKept([](const std::string& room) { return evidenceToggleText(2, room); },
                             {"Include the last 2 messages from "});
    // The status is compared exactly: a capital letter is enough to withhold the buttons.
    EXPECT_TRUE(offersInviteButtons({.status = "available"}));
    EXPECT_FALSE(offersInviteButtons({.status = "paused"}));
    EXPECT_FALSE(offersInviteButtons({.status = "Available"}));
}

// The loopback server's sign-in codes against the SHA-1 vectors of RFC 6238, appendix B.
TEST(ServerSignInCodes, MatchTheRfcVectors) {
    const std::string key = "12345678901234567890";
    struct Case {
        int64_t time;
        std::string code;
    };
    const Case cases[] = {{59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
                          {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"}};
    for (const Case& c : cases) {
        // The same moment is checked at eight digits and at the default six. The shorter code is
        // the tail of the longer one, hence substr(2): 94287082 becomes 287082.
        EXPECT_EQ(testing::totp::code(key, c.time, 8), c.code) << c.time;
        EXPECT_EQ(testing::totp::code(key, c.time), c.code.substr(2)) << c.time;
    }
    // Twenty bytes are 160 bits, exactly 32 characters of five bits, so the encoding needs no
    // padding.
    const std::string base32 = testing::totp::base32Encoded(key);
    EXPECT_EQ(base32, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    EXPECT_EQ(testing::totp::base32Decoded(base32), key);
    // Steps last 30 seconds. Second 59 lies in step 1, second 89 in step 2 and second 149 in step
    // 4: a code still passes one step late but not three.
    EXPECT_TRUE(testing::totp::accepts(base32, "287082", 59));
    EXPECT_TRUE(testing::totp::accepts(base32, "287082", 59 + 30));
    EXPECT_FALSE(testing::totp::accepts(base32, "287082", 59 + 90));
}

} // namespace
} // namespace velmorin
