// The profile window's and the profile editor's rules as tables.
#include "app/people/edit_profile_rules.hpp"
#include "app/people/profile_rules.hpp"
#include "app/tests/sentence_words.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Checks the rules behind the profile window and its editor by calling ProfileRules and
// EditProfileRules with hand-made values; no session, server or widget takes part. Where a rule
// has many cases, a table pairs each input with its expected result and a loop runs the rows,
// naming the row that fails. Relative times are measured from one fixed moment that is passed to
// the rules, so the results don't depend on when the tests run. The two makers below give a
// profile and a presence with the same name, and a test adds only the fields its case needs.
constexpr int64_t nowMs = 1'700'000'000'000;
const Date now = dateFromMilliseconds(nowMs);

// The optional fields stay unset, so a test sees the rules' fallbacks unless it fills in a
// message, a last-seen time or badge days itself.
Profile profileOf(Status status) {
    Profile profile;
    profile.name = "Grace";
    profile.number = 1002;
    profile.status = status;
    return profile;
}

Presence buddyOf(Status status) {
    Presence presence;
    presence.name = "Grace";
    presence.status = status;
    return presence;
}

TEST(ProfileRulesTest, StatusLines) {
    using Tone = ProfileRules::StatusLine::Tone;
    // The stored profile says online, yet both rows that use it expect "Away": the buddy's
    // presence outranks the profile's status, and only the message falls back on the profile.
    Profile awayOld = profileOf(Status::online);
    awayOld.awayMessage = "old message";
    Presence awayBuddy = buddyOf(Status::away);
    awayBuddy.awayMessage = "at lunch";
    Presence awaySilent = buddyOf(Status::away);
    Presence idleBuddy = buddyOf(Status::idle);
    // 65 minutes before now, which the rule must split into 1 hour and 5 minutes.
    idleBuddy.idleSince = nowMs - 65 * 60'000;
    Profile seen = profileOf(Status::offline);
    // 3 hours and 1 minute ago. The expected text is "3 hours ago", so the odd minute is dropped
    // from the words.
    seen.lastSeen = nowMs - 3 * 3600'000 - 60'000;
    Profile seenYesterday = profileOf(Status::offline);
    seenYesterday.lastSeen = nowMs - 30 * 3600'000;

    struct Case {
        const char* what;
        Profile profile;
        std::optional<Presence> buddy;
        std::string text;
        std::string symbol;
        Tone tone;
    };
    const std::vector<Case> cases{
        {"the buddy's away message wins", awayOld, awayBuddy, "Away: at lunch", "moon.fill", Tone::orange},
        {"the profile's message when the buddy has none", awayOld, awaySilent, "Away: old message",
         "moon.fill", Tone::orange},
        {"away without any message", profileOf(Status::away), std::nullopt, "Away", "moon.fill",
         Tone::orange},
        {"an idle buddy", profileOf(Status::online), idleBuddy, "Idle for 1 hour 5 minutes", "moon.zzz.fill",
         Tone::yellow},
        {"idle, not a buddy", profileOf(Status::idle), std::nullopt, "Idle", "moon.zzz.fill", Tone::yellow},
        {"last seen", seen, std::nullopt, "Last seen 3 hours ago", "clock", Tone::secondary},
        {"last seen a day ago", seenYesterday, std::nullopt, "Last seen yesterday", "clock", Tone::secondary},
        {"offline", profileOf(Status::offline), std::nullopt, "Offline", "circle", Tone::secondary},
        {"online", profileOf(Status::online), std::nullopt, "Online now", "circle.fill", Tone::green},
    };
    for (const Case& test : cases) {
        // A row without a buddy reaches the rule as a null pointer. Otherwise the pointer leads
        // into the row itself, which outlives the call.
        const auto line =
            ProfileRules::status(test.profile, test.buddy ? &*test.buddy : nullptr, now, "en_US");
        EXPECT_EQ(line.text.sent(), test.text) << test.what;
        EXPECT_EQ(line.symbol, test.symbol) << test.what;
        EXPECT_EQ(line.tone, test.tone) << test.what;
    }
    // The line carries the unrounded time beside its rounded words: the minute missing from "3
    // hours ago" is still in it.
    EXPECT_EQ(ProfileRules::status(seen, nullptr, now, "en_US").exactly, seen.lastSeen);
}

TEST(ProfileRulesTest, TitleStateDatesAndLinks) {
    const Profile grace = profileOf(Status::online);
    EXPECT_EQ(ProfileRules::key("GrAcE"), "grace");
    // A window opened by number finds the profile kept under the number; anything else is a name.
    EXPECT_EQ(ProfileRules::key(ProfileRules::numberKey(4546)), "4546");
    // Only "#" followed by nothing but digits is a number, and zero counts as one. A sign or a
    // space after the "#" is refused, though common number parsers accept both. The 20 digits of
    // the last but one row don't fit in 64 bits and must give nothing, not a wrapped or clamped
    // number.
    for (const auto& [opened, number] :
         std::vector<std::pair<std::string, std::optional<int64_t>>>{{"#4546", 4546},
                                                                     {"#0", 0},
                                                                     {"#", std::nullopt},
                                                                     {"4546", std::nullopt},
                                                                     {"#45x6", std::nullopt},
                                                                     {"#-1", std::nullopt},
                                                                     {"#+1", std::nullopt},
                                                                     {"#99999999999999999999", std::nullopt},
                                                                     {"# 1", std::nullopt}}) {
        EXPECT_EQ(ProfileRules::openedNumber(opened), number) << opened;
    }
    EXPECT_EQ(ProfileRules::title(&grace, "grace").sent(), "Grace: Info");
    // With no profile to take the spelling from, the title shows the name it was given, lower case
    // included.
    EXPECT_EQ(ProfileRules::title(nullptr, "grace").sent(), "grace: Info");
    EXPECT_TRUE(ProfileRules::title(&grace, "grace").pieces().front().outside) << "only the name is outside";
    EXPECT_EQ(ProfileRules::subtitle(&grace), "Vel #1002");
    EXPECT_EQ(ProfileRules::subtitle(nullptr), std::nullopt);
    // A profile at hand wins even when the second flag is set as well. That flag matters only
    // without a profile, where it tells "there is none" from "still loading".
    EXPECT_EQ(ProfileRules::shows(true, true), ProfileRules::Shows::profile);
    EXPECT_EQ(ProfileRules::shows(false, true), ProfileRules::Shows::noProfile);
    EXPECT_EQ(ProfileRules::shows(false, false), ProfileRules::Shows::loading);

    // Mid-month, so that no time zone moves it.
    EXPECT_EQ(ProfileRules::monthAndYear(1'710'500'000'000, "en_US"), "March 2024");
    EXPECT_EQ(ProfileRules::monthAndYear(1'710'500'000'000, "de_DE"), "März 2024");
    EXPECT_EQ(ProfileRules::memberSince(1'710'500'000'000, "en_US"), "Member since March 2024");
    EXPECT_EQ(ProfileRules::memberSince(0, "en_US"), std::nullopt) << "an unknown time is no date in 1970";

    for (const auto& [page, shown] :
         std::vector<std::pair<std::optional<std::string>, bool>>{{"https://grace.example/me", true},
                                                                  {"HTTPS://grace.example", true},
                                                                  {"http://grace.example", false},
                                                                  {"javascript:alert(1)", false},
                                                                  {"https://", false},
                                                                  {"not a link", false},
                                                                  {std::nullopt, false}}) {
        EXPECT_EQ(ProfileRules::pageLink(page).has_value(), shown) << page.value_or("(none)");
    }
    // This profile has no about text, so both calls give a placeholder and true beside it. The
    // second argument picks the wording, an invitation for true and a plain statement for false.
    EXPECT_EQ(ProfileRules::about(grace, true),
              std::pair(std::string("Tell people a little about yourself."), true));
    EXPECT_EQ(ProfileRules::about(grace, false), std::pair(std::string("No profile yet."), true));
    EXPECT_EQ(ProfileRules::blockItem("Grace", false), "Block Grace");
    EXPECT_EQ(ProfileRules::blockItem("Grace", true), "Unblock Grace");
    EXPECT_EQ(ProfileRules::reportItem("Grace").sent(), "Report Grace\u2026");
    Presence tik = buddyOf(Status::online);
    tik.classic = "TiK";
    EXPECT_TRUE(ProfileRules::showsClassicBadge(grace, &tik));
    // The buddy is still online here and only the profile is offline, so the profile's status
    // decides. A classic buddy alone isn't enough for the badge.
    EXPECT_FALSE(ProfileRules::showsClassicBadge(profileOf(Status::offline), &tik));
    EXPECT_FALSE(ProfileRules::showsClassicBadge(grace, nullptr));
}

TEST(EditProfileRulesTest, InterestsAreCutAtCommasAndTrimmed) {
    // The line is cut at each comma, the pieces are trimmed and empty ones dropped: " synths ,,
    // \ttea," gives four pieces, of which "synths" and "tea" remain. A no-break space is trimmed
    // like any other white space, a space inside an interest stays, and duplicates aren't merged.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {}},
        {"BBSes, chiptunes", {"BBSes", "chiptunes"}},
        {" synths ,, \ttea,", {"synths", "tea"}},
        {",a, ,\u00A0,b c", {"a", "b c"}},
        {"same, same", {"same", "same"}},
    };
    for (const auto& [line, list] : cases) {
        EXPECT_EQ(EditProfileRules::interests(line), list) << line;
    }
}

TEST(EditProfileRulesTest, TheAboutCounterCountsCharacters) {
    // Three emoji held together by two zero-width joiners: five code points and 18 bytes in UTF-8,
    // but one character to a reader. Counting bytes or code points would put 1024 of them far over
    // the limit.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::string at1024;
    for (int i = 0; i < 1024; ++i) {
        at1024 += family;
    }
    EXPECT_EQ(EditProfileRules::aboutCount(at1024), "1024/1024");
    EXPECT_FALSE(EditProfileRules::aboutTooLong(at1024));
    EXPECT_TRUE(EditProfileRules::canSave(at1024, false));
    // The added character is also more than one code point, an "e" and a combining accent, and
    // must raise the count by exactly one. 1024 is still allowed, 1025 is the first length
    // refused.
    const std::string at1025 = at1024 + "e\u0301";
    EXPECT_EQ(EditProfileRules::aboutCount(at1025), "1025/1024");
    EXPECT_TRUE(EditProfileRules::aboutTooLong(at1025));
    EXPECT_FALSE(EditProfileRules::canSave(at1025, false));
    // An empty text is short enough, so it's the second argument alone that forbids saving here.
    EXPECT_FALSE(EditProfileRules::canSave("", true));
}

TEST(EditProfileRulesTest, TheBadgeRuleAndTheRenameButton) {
    Profile mine = profileOf(Status::online);
    mine.newBadgeDays = 14;
    // One second short of 21 days (1,814,400 seconds). The rule still holds here and stops at
    // exactly 21 days, whatever the 14 days stored in the profile say.
    mine.memberSince = nowMs - 1'814'399'000;
    EXPECT_TRUE(EditProfileRules::badgeRule(&mine, now));
    mine.memberSince = nowMs - 1'814'400'000;
    EXPECT_FALSE(EditProfileRules::badgeRule(&mine, now));
    mine.memberSince = nowMs;
    // Joining this very moment isn't enough: without badge days in the profile the rule is false.
    mine.newBadgeDays.reset();
    EXPECT_FALSE(EditProfileRules::badgeRule(&mine, now));
    EXPECT_FALSE(EditProfileRules::badgeRule(nullptr, now));

    // A change of case alone counts as a new name. The comparison comes after trimming, so "
    // Ada\t" is the current name and blanks are no name.
    EXPECT_TRUE(EditProfileRules::canRename("ada", "Ada", false));
    EXPECT_FALSE(EditProfileRules::canRename(" Ada\t", "Ada", false));
    EXPECT_FALSE(EditProfileRules::canRename("  ", "Ada", false));
    // "Ada L" would be a valid new name, so the refusal comes from the last argument.
    EXPECT_FALSE(EditProfileRules::canRename("Ada L", "Ada", true));
    EXPECT_EQ(EditProfileRules::renamed("Ada L").sent(), "You're now Ada L.");
    testing::expectWordsKept(EditProfileRules::renamed, {"You're now ", "."});
}

TEST(EditProfileRulesTest, TheFormFillsFromAProfileAndMakesTheDraft) {
    Profile stored = profileOf(Status::online);
    stored.interests = {"BBSes", "tea"};
    // Only the interests differ from a default form. Name, number and status don't enter it, and
    // settings absent from the profile must come out as the form's own defaults.
    const EditProfileRules::Form absent = EditProfileRules::from(stored);
    EXPECT_EQ(absent, (EditProfileRules::Form{.interests = "BBSes, tea"}));
    stored.hideLastSeen = true;
    stored.searchable = false;
    stored.randomChat = true;
    stored.country = "AT";
    stored.newBadgeDays = 21;
    const EditProfileRules::Form set = EditProfileRules::from(stored);
    // The profile stores hiding while the form stores showing, so the value is inverted on the way
    // in.
    EXPECT_FALSE(set.showLastSeen);
    EXPECT_FALSE(set.searchable);
    EXPECT_TRUE(set.randomChat);
    EXPECT_EQ(set.country, "AT");
    EXPECT_EQ(set.badgeDays, 21);
    // The second argument decides whether badge days go into the draft: false leaves them absent,
    // and true below passes on the form's 21. An unset country goes out as an empty string.
    const Account::ProfileDraft draft =
        EditProfileRules::draft(EditProfileRules::Form{.interests = "a,,b"}, false);
    EXPECT_EQ(draft.interests, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(draft.country, "");
    EXPECT_FALSE(draft.hideLastSeen);
    EXPECT_EQ(draft.newBadgeDays, std::nullopt);
    EXPECT_EQ(EditProfileRules::draft(set, true).newBadgeDays, 21);
}

} // namespace
} // namespace velmorin
