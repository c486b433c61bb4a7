// The buddy list's values: row identities and order, merged names, the stored collapsed sections and
// the idle texts.
#include "clientkit/buddylist/collapsed_sections.hpp"
#include "clientkit/buddylist/idle_texts.hpp"
#include "clientkit/buddylist/list_row.hpp"
#include "clientkit/buddylist/merged_group.hpp"
#include "clientkit/outside/networks.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmorin {
namespace {

using namespace std::string_literals;

// Compares what the buddy list's value types return with written-out results, with no server
// involved. Rows are built for members and for buddies on an outside network, and the identity
// test sets the two kinds against each other. Collapsed sections go out through encode and back
// through decode, and idle texts are measured from a fixed moment. This helper sets nothing but
// the name, so member rows differ by name alone.
ListRow member(std::string name) {
    return ListRow::velmorin(Presence{.name = std::move(name)});
}

TEST(MergedGroupNames, FirstSpellingAndPositionWin) {
    using Lists = std::vector<std::vector<std::string>>;
    // "friends" and "WORK" fold onto entries of the first list, so they add nothing, and "Old
    // Pals" comes third.
    EXPECT_EQ(MergedGroups::names(Lists{{"Friends", "Work"}, {"friends", "Old Pals"}, {"WORK"}}),
              (std::vector<std::string>{"Friends", "Work", "Old Pals"}));
    EXPECT_TRUE(MergedGroups::names(Lists{}).empty());
    EXPECT_TRUE(MergedGroups::names(Lists{{}, {}}).empty());
    EXPECT_EQ(MergedGroups::names(Lists{{"A", "a", "A"}}), (std::vector<std::string>{"A"}));
    // Full case folding: ß and SS are one name, as are the composed and decomposed é.
    EXPECT_EQ(MergedGroups::names(Lists{{"Straße"}, {"STRASSE", "Cafe\u0301"}, {"CAF\u00C9"}}),
              (std::vector<std::string>{"Straße", "Cafe\u0301"}));
}

TEST(ListRowIdentity, MembersByLowerCaseOutsideRowsByConnectionGroupAndKey) {
    EXPECT_EQ(member("Bob").id(), member("bob").id());
    EXPECT_EQ(member("Bob").id(), "bob");

    NetworkConnection connection(NetworkAccount{.host = "aim.example"}, "me");
    const ListRow outside =
        ListRow::aim(OSCARBuddy{.name = "Some Body", .online = true}, connection, "Buddies");
    const std::string uuid = connection.id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // The identity is a zero byte, "aim:", the connection's upper-case UUID, the group, another
    // zero byte and the name lower-cased without its space. The s literals are needed because a
    // plain C string would end at its first zero byte.
    EXPECT_EQ(outside.id(), "\0aim:"s + uuid + ":Buddies\0somebody"s);
    EXPECT_EQ(uuid.size(), 36U);
    EXPECT_EQ(outside.name(), "Some Body");

    const ListRow bob = ListRow::aim(OSCARBuddy{.name = "Bob"}, connection, "Buddies");
    EXPECT_NE(bob.id(), member("Bob").id());
    EXPECT_NE(bob.id(), ListRow::aim(OSCARBuddy{.name = "Bob"}, connection, "Work").id());
    // The same host and name still give another identity, because the id belongs to the connection
    // object and not to the account's details.
    NetworkConnection other(NetworkAccount{.host = "aim.example"}, "me");
    EXPECT_NE(bob.id(), ListRow::aim(OSCARBuddy{.name = "Bob"}, other, "Buddies").id());
}

TEST(ListRowOrder, LowerCasedNamesByCodePoint) {
    EXPECT_TRUE(ListRow::byName(member("alice"), member("Bob")));
    EXPECT_FALSE(ListRow::byName(member("Bob"), member("alice")));
    // False both ways round means the two spellings count as equal, as a strict ordering requires.
    EXPECT_FALSE(ListRow::byName(member("Bob"), member("bob")));
    EXPECT_FALSE(ListRow::byName(member("bob"), member("Bob")));
    // Code point order, not the order of UTF-16 units: U+FF5A sorts before U+1F600 by code point, after
    // it by UTF-16 unit.
    EXPECT_TRUE(ListRow::byName(member("\uFF5A"), member("\U0001F600")));
    // Canonically equivalent names are equal.
    EXPECT_FALSE(ListRow::byName(member("e\u0301"), member("\u00E9")));
    EXPECT_FALSE(ListRow::byName(member("\u00E9"), member("e\u0301")));
}

TEST(CollapsedSectionsForm, EncodesCompactWithEscapedSolidusAndControls) {
    EXPECT_EQ(CollapsedSections::encode({}), "[]");
    EXPECT_EQ(CollapsedSections::encode({"Work/Home", "\0offline"s, "Say \"hi\"\\"}),
              "[\"Work\\/Home\",\"\\u0000offline\",\"Say \\\"hi\\\"\\\\\"]");
    EXPECT_EQ(CollapsedSections::encode({"Café 😎"}), "[\"Café 😎\"]");
    // One key that isn't valid UTF-8 fails the whole encoding with an empty string, which decode
    // reads as no keys.
    EXPECT_EQ(CollapsedSections::encode({"bad \xFF"}), "");
}

TEST(CollapsedSectionsForm, DecodesJsonOrTheLineForm) {
    struct Case {
        std::string stored;
        std::vector<std::string> keys;
    };
    // JSON keeps duplicates and a key that begins with a zero byte. The line form skips empty
    // lines and drops the line that begins with a zero byte.
    const std::vector<Case> cases{
        {"", {}},
        {"[]", {}},
        {"[\"A\",\"A\",\"\\u0000groupChats\"]", {"A", "A", "\0groupChats"s}},
        {"Family\n\nWork", {"Family", "Work"}},
        {"Family\n\0offline\nWork\n"s, {"Family", "Work"}},
        // Not an array of strings: read as lines.
        {"[1,2]", {"[1,2]"}},
        {"{\"a\":\"b\"}", {"{\"a\":\"b\"}"}},
        {"[\"broken\"", {"[\"broken\""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollapsedSections::decode(c.stored), c.keys) << c.stored;
    }
    // A key with a line break or a leading zero byte must come back whole, which the line form
    // could not manage.
    for (const auto& keys : std::vector<std::vector<std::string>>{
             {}, {"Friends"}, {"\0offline"s, "\0groupChats"s, "a/b", "x\ny", "tab\t", "dup", "dup"}}) {
        EXPECT_EQ(CollapsedSections::decode(CollapsedSections::encode(keys)), keys);
    }
}

TEST(IdleTexts, ShortAndLongByWholeMinutes) {
    const Date now = dateFromMilliseconds(1'700'000'000'000);
    const auto ago = [](int64_t seconds) { return int64_t{1'700'000'000'000} - seconds * 1000; };
    struct Case {
        int64_t minutes;
        std::string shortText;
        std::string longText;
    };
    // The short text keeps zero minutes and the long one drops them. Hours don't roll over into
    // days: 3000 minutes are 50 hours.
    const std::vector<Case> cases{
        {0, "", "less than a minute"}, {1, "1m", "1 minute"},
        {2, "2m", "2 minutes"},        {59, "59m", "59 minutes"},
        {60, "1h 0m", "1 hour"},       {61, "1h 1m", "1 hour 1 minute"},
        {120, "2h 0m", "2 hours"},     {125, "2h 5m", "2 hours 5 minutes"},
        {3000, "50h 0m", "50 hours"},
    };
    for (const Case& c : cases) {
        // The extra 30 seconds show that minutes are truncated: 59 minutes 30 seconds is still
        // "59m".
        EXPECT_EQ(IdleTime::shortText(ago(c.minutes * 60 + 30), now), c.shortText) << c.minutes;
        EXPECT_EQ(IdleTime::describe(ago(c.minutes * 60 + 30), now), c.longText) << c.minutes;
    }
    EXPECT_EQ(IdleTime::minutes(ago(59), now), 0);
    EXPECT_EQ(IdleTime::minutes(ago(60), now), 1);
    // A moment ten minutes ahead of now counts as zero, not as -10.
    EXPECT_EQ(IdleTime::minutes(ago(-600), now), 0);
    EXPECT_EQ(IdleTime::describe(ago(-600), now), "less than a minute");
    // Milliseconds count toward the truncated seconds: 59.999 s is still under a minute.
    EXPECT_EQ(IdleTime::minutes(int64_t{1'700'000'000'000} - 59'999, now), 0);
}

} // namespace
} // namespace velmorin
