// The encryption views' rules as tables: device symbols and detail lines, the lock by status, the
// history section by state, the approval order, the phrase grid, the hint and the restore button.
#include "app/encryption/devices_rules.hpp"
#include "app/encryption/history_rules.hpp"
#include "app/encryption/lock_rules.hpp"
#include "clientkit/countries/country_names.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace velmorin {
namespace {

// 2025-01-05 15:04 UTC.
constexpr int64_t fifthOfJanuary = 1'736'089'440'000;

// Matching ignores case and accepts a part of the text: "my IPhone" is a phone and "webby" a web
// client. The platform comes before the web client, so "Velmorin Web" on "ANDROID" gives "iphone"
// and not "globe". What matches nothing, or has neither field, falls through to "desktopcomputer".
TEST(DevicesRules, TheFirstRuleThatHoldsGivesTheSymbol) {
    const struct {
        std::optional<std::string> client, platform;
        std::string_view symbol;
    } cases[] = {
        {std::nullopt, std::nullopt, "desktopcomputer"},
        {"Velmorin", "iOS 18", "iphone"},
        {"Velmorin", "my IPhone", "iphone"},
        {"Velmorin Web", "ANDROID", "iphone"},
        {"Velmorin", "iPadOS", "ipad"},
        {"Velmorin", "IPAD", "ipad"},
        {"Velmorin WEB", std::nullopt, "globe"},
        {"webby", "Linux", "globe"},
        {"Velmorin", "macOS", "desktopcomputer"},
        {std::nullopt, "windows", "desktopcomputer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesRules::icon(Device{.client = c.client, .platform = c.platform}), c.symbol)
            << c.client.value_or("-") << " / " << c.platform.value_or("-");
    }
}

TEST(DevicesRules, TheCurrentDeviceIsThisComputerAndOthersAsShown) {
    EXPECT_EQ(DevicesRules::name(Device{.client = "Velmorin", .platform = "iOS", .current = true}).sent(),
              "This computer");
    EXPECT_EQ(DevicesRules::name(Device{.client = "Velmorin", .platform = "iOS", .current = false}),
              Sentence::outside("Velmorin") + " on " + Sentence::outside("iOS"));
    EXPECT_EQ(DevicesRules::name(Device{}).sent(), "another device");
}

// The line holds up to three parts, in the order since, country, state, with a middle dot only
// between parts that are there. Being in the background beats being idle: with both set, only "in
// the background" is shown. With no part at all the line is empty.
TEST(DevicesRules, TheDetailLineJoinsSinceCountryAndState) {
    const std::string since = "Since Jan 5, 2025, 3:04\u202FPM";
    const std::string germany = CountryNames::label("DE");
    const struct {
        Device device;
        std::string expected;
    } cases[] = {
        {{.since = fifthOfJanuary}, since},
        {{.since = fifthOfJanuary, .country = "DE"}, since + " \u00B7 " + germany},
        {{.since = fifthOfJanuary, .idle = true}, since + " \u00B7 idle"},
        {{.since = fifthOfJanuary, .country = "DE", .background = true, .idle = true},
         since + " \u00B7 " + germany + " \u00B7 in the background"},
        {{.since = fifthOfJanuary, .background = false, .idle = false}, since},
        // No time from the server: nothing of since when, never 1970.
        {{.since = 0, .country = "DE", .idle = true}, germany + " \u00B7 idle"},
        {{.since = 0, .idle = true}, "idle"},
        {{.since = 0}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicesRules::details(c.device, "en_US", "UTC").sent(), c.expected);
    }
    // The time zone moves the clock, the locale the words.
    EXPECT_EQ(DevicesRules::details({.since = fifthOfJanuary}, "en_US", "America/New_York").sent(),
              "Since Jan 5, 2025, 10:04\u202FAM");
    // Only the date and the clock change form: "Since" stays English.
    EXPECT_EQ(DevicesRules::details({.since = fifthOfJanuary}, "de_DE", "UTC").sent(),
              "Since 05.01.2025, 15:04");
}

// Unknown has no look at all rather than a neutral one, so callers must handle the missing value.
// The 0.7 is the symbol's opacity, which the lock button's test finds again as an alpha of about
// 178.
TEST(LockRules, EachStatusHasItsLookAndUnknownHasNone) {
    EXPECT_EQ(LockRules::look(E2EStatus::unknown), std::nullopt);
    EXPECT_EQ(LockRules::look(E2EStatus::encrypted), (LockLook{"lock.fill", 1.0, "Encrypted end to end"}));
    EXPECT_EQ(LockRules::look(E2EStatus::plain), (LockLook{"lock.open", 0.7, "Not encrypted"}));
}

TEST(LockRules, TheNameStandsTwiceInTheParagraphAndOnceInTheComparison) {
    // Counts the pieces that equal the whole name, markup included, so a name that was escaped or
    // cut wouldn't be counted.
    const auto count = [](const Sentence& text) {
        const std::vector<OutsideText::Piece> pieces = OutsideText::pieces(text);
        return std::count(pieces.begin(), pieces.end(), OutsideText::Piece{QStringLiteral("Zed<b>")});
    };
    const LockRules::Details encrypted = LockRules::details(E2EStatus::encrypted, "Zed<b>");
    EXPECT_EQ(encrypted.heading, "Encrypted end to end");
    EXPECT_EQ(count(encrypted.paragraph), 2);
    ASSERT_TRUE(encrypted.comparison);
    EXPECT_EQ(count(*encrypted.comparison), 1);
    EXPECT_TRUE(encrypted.paragraph.sent().starts_with("Only you and Zed<b> can read these IMs"));
    // Unknown has no lock, yet its details read the same as plain ones, without the comparison.
    for (const E2EStatus other : {E2EStatus::plain, E2EStatus::unknown}) {
        const LockRules::Details plain = LockRules::details(other, "Zed<b>");
        EXPECT_EQ(plain.heading, "Not encrypted");
        EXPECT_EQ(plain.symbol, "lock.open");
        EXPECT_TRUE(plain.paragraph.sent().starts_with("Zed<b> isn't using an app that can decrypt"));
        EXPECT_FALSE(plain.comparison);
    }
}

// The connection matters only while history is unavailable: signed off, the member is told to sign
// on; signed on, that the server keeps none. Ready and waiting show the same content either way.
TEST(HistoryRules, TheContentFollowsTheHistoryStateAndTheConnection) {
    using Content = HistoryRules::Content;
    EXPECT_EQ(HistoryRules::content(E2EHistoryState::unavailable, false), Content::signOnFirst);
    EXPECT_EQ(HistoryRules::content(E2EHistoryState::unavailable, true), Content::notKept);
    for (const bool on : {false, true}) {
        EXPECT_EQ(HistoryRules::content(E2EHistoryState::ready, on), Content::keeping);
        EXPECT_EQ(HistoryRules::content(E2EHistoryState::waiting, on), Content::waiting);
    }
    EXPECT_EQ(HistoryRules::unavailableText(Content::signOnFirst), "Sign on to set up history on Velmorin.");
    EXPECT_EQ(HistoryRules::unavailableText(Content::notKept), "This server doesn't keep history.");
    // Without a name there is no line at all; with one, its markup stays in the text as it came.
    EXPECT_EQ(HistoryRules::keyFromText(std::nullopt), std::nullopt);
    EXPECT_EQ(HistoryRules::keyFromText("Ada's <b>laptop</b>"),
              QStringLiteral("This computer got the history key from Ada's <b>laptop</b>."));
}

TEST(HistoryRules, TheLowestKeyIsAskedAboutFirst) {
    DevicesToApprove waiting;
    EXPECT_EQ(HistoryRules::firstToApprove(waiting), std::nullopt);
    // Plain byte order, whatever order they came in: upper case before lower case, "10" before "9".
    for (const auto& [device, name] : {std::pair<std::string, std::string>{"b-key", "Tablet"},
                                       {"B-key", "Phone"},
                                       {"9", "Nine"},
                                       {"10", "Ten"}}) {
        waiting.put(device, name);
    }
    // "1" is 0x31, "9" 0x39, "B" 0x42 and "b" 0x62, so "10" comes first although 9 is the smaller
    // number and "b-key" was put in first.
    EXPECT_EQ(HistoryRules::firstToApprove(waiting), (std::pair<std::string, std::string>{"10", "Ten"}));
    EXPECT_EQ(HistoryRules::approvalTitle("Ada's phone"), "Approve Ada's phone?");
    EXPECT_EQ(HistoryRules::approvalTitle(std::nullopt), "Approve a new device?");
}

TEST(PhraseRules, FifteenWordsMakeFiveRowsNumberedAcross) {
    // Runs of spaces, and those at the ends, make no empty words, which would otherwise take up
    // numbered cells.
    const std::vector<QString> words = PhraseRules::gridWords(QStringLiteral("  one two   three four "));
    EXPECT_EQ(words, (std::vector<QString>{"one", "two", "three", "four"}));
    // A third of the words, rounded up: 14 words fill four rows and leave two for a fifth, and a
    // 16th word opens a sixth.
    const struct { int words, rows; } rows[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {14, 5}, {15, 5}, {16, 6}};
    for (const auto& r : rows) {
        EXPECT_EQ(PhraseRules::gridRows(r.words), r.rows) << r.words;
    }
    // The row is the index divided by three and the column the remainder: index 14, the fifteenth
    // word, gives row 4 and column 2.
    EXPECT_EQ(PhraseRules::cell(0), (PhraseRules::Cell{0, 0}));
    EXPECT_EQ(PhraseRules::cell(2), (PhraseRules::Cell{0, 2}));
    EXPECT_EQ(PhraseRules::cell(3), (PhraseRules::Cell{1, 0}));
    EXPECT_EQ(PhraseRules::cell(14), (PhraseRules::Cell{4, 2}));
}

class PhraseHintTest : public ::testing::Test {
protected:
    // A valid phrase of fixed entropy.
    const std::string phrase = E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x5A));

    std::vector<std::string> words() const {
        std::vector<std::string> out;
        std::istringstream in(phrase);
        for (std::string word; in >> word;) {
            out.push_back(word);
        }
        return out;
    }
};

TEST_F(PhraseHintTest, TheHintCountsWarnsOrConfirms) {
    using Kind = PhraseRules::Hint::Kind;
    const std::vector<std::string> list = words();
    // Twenty bytes are 160 bits; with 5 bits of checksum that makes 165, or 15 words of 11 bits.
    ASSERT_EQ(list.size(), 15U);
    std::string fourteen;
    for (std::size_t i = 0; i < 14; ++i) {
        fourteen += list[i] + " ";
    }
    // Abbreviated to four letters, any case, separated by commas, line breaks and runs of spaces.
    std::string typed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Four letters are enough to tell the words of the list apart; a three-letter word is
        // taken whole.
        std::string word = list[i].substr(0, 4);
        if (i % 2 == 0) {
            for (char& letter : word) {
                letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            }
        }
        // The separators take turns: the first word comes in capitals with a comma and a line
        // break, the second in small letters with three spaces, the third in capitals with a comma
        // and a space.
        typed += word + (i % 3 == 0 ? ",\n" : i % 3 == 1 ? "   " : ", ");
    }
    // Another list word in last place breaks the checksum.
    std::string wrongChecksum = fourteen + (list[14] == "zoo" ? "abandon" : "zoo");
    // With five checksum bits about one word in 32 would still fit in last place, so this makes
    // sure the chosen one doesn't.
    ASSERT_FALSE(E2EHistoryCrypto::entropy(wrongChecksum));
    const PhraseRules::Hint wrong{Kind::wrongWord,
                                  "One of these words isn't right: check each against what you wrote down."};
    const PhraseRules::Hint whole{Kind::whole, "That's a whole phrase."};
    // Fifteen is the turning point: fewer words are only counted, at fifteen the checksum decides,
    // and a sixteenth makes even a right phrase wrong.
    const struct {
        std::string typed;
        PhraseRules::Hint hint;
        bool restorable;
    } cases[] = {
        {"", {Kind::counting, "0 of 15 words"}, false},
        {fourteen, {Kind::counting, "14 of 15 words"}, false},
        // A digit splits two words' letters.
        {"abandon7ability", {Kind::counting, "2 of 15 words"}, false},
        {wrongChecksum, wrong, false},
        {phrase + " zoo", wrong, false},
        {phrase, whole, true},
        {typed, whole, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhraseRules::hint(c.typed), c.hint) << c.typed;
        EXPECT_EQ(PhraseRules::canRestore(c.typed, false), c.restorable) << c.typed;
        // With the second argument true nothing can be restored, not even a whole phrase.
        EXPECT_FALSE(PhraseRules::canRestore(c.typed, true)) << c.typed;
    }
}

} // namespace
} // namespace velmorin
