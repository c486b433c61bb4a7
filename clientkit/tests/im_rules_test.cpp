// The pure rules of instant messages: sounds, texts, identity notes, read marks and history paging.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

ChatLine lineAt(Date time, std::optional<std::string> serverID = std::nullopt) {
    return ChatLine::make({.from = "Bob", .text = "hi", .time = time, .serverID = std::move(serverID)});
}

TEST(IMRulesTest, FirstIMSoundAfterAQuietGap) {
    const Date now = ChatLine::date(1'700'000'000'000);
    const struct {
        std::optional<std::chrono::seconds> lastLineAge;
        SoundEvent sound;
    } cases[] = {
        {std::nullopt, SoundEvent::imFirst},
        {0s, SoundEvent::imReceived},
        {900s, SoundEvent::imReceived},
        {901s, SoundEvent::imFirst},
        // A line stamped after now (a peer's clock ahead) is recent.
        {-5s, SoundEvent::imReceived},
    };
    for (const auto& entry : cases) {
        std::vector<ChatLine> lines;
        if (entry.lastLineAge) {
            lines = {lineAt(now - 2000s), lineAt(now - *entry.lastLineAge)};
        }
        EXPECT_EQ(IMRules::soundFor(lines, now), entry.sound)
            << (entry.lastLineAge ? entry.lastLineAge->count() : -1);
    }
}

// Server times arrive as any 64-bit number of milliseconds and are held at the clock's ends. Every rule
// that measures the time between two of them, or between one and now, must give an answer for any pair.
TEST(IMRulesTest, ExtremeTimesAreMeasuredWithoutOverflow) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    const struct {
        int64_t earlierMs;
        int64_t laterMs;
        // Whether the later time comes within the quiet gap of the earlier one, and within a second.
        bool close;
        bool withinASecond;
    } cases[] = {
        {lowest, 1'700'000'000'000, false, false},
        {lowest, highest, false, false},
        {-7'000'000'000'000, 1'800'000'000'000, false, false}, // about 1748 against 2027
        {0, highest, false, false},
        {lowest, lowest, true, true},
        {highest, highest, true, true},
        {1'700'000'000'000, 1'700'000'000'500, true, true},
        {1'700'000'000'000, 1'700'000'060'000, true, false},
    };
    for (const auto& entry : cases) {
        const Date earlier = dateFromMilliseconds(entry.earlierMs);
        const Date later = dateFromMilliseconds(entry.laterMs);
        const std::string label = std::to_string(entry.earlierMs) + " to " + std::to_string(entry.laterMs);

        EXPECT_EQ(IMRules::soundFor({lineAt(earlier)}, later),
                  entry.close ? SoundEvent::imReceived : SoundEvent::imFirst)
            << label;
        // A line stamped after the IM (the other way round) never counts as long ago.
        EXPECT_EQ(IMRules::soundFor({lineAt(later)}, earlier), SoundEvent::imReceived) << label;

        const ChatLine placeholder = ChatLine::make({.from = "Bob",
                                                     .text = std::string(E2ELimits::placeholder),
                                                     .kind = ChatLine::Kind::message,
                                                     .time = earlier});
        EXPECT_EQ(placeholder.standsIn(std::nullopt, "bob", later), entry.withinASecond) << label;

        EXPECT_GE(IdleTime::minutes(entry.earlierMs, later), 0) << label;
        if (entry.laterMs > entry.earlierMs) {
            // Idle since a moment still to come is idle for no time at all.
            EXPECT_EQ(IdleTime::minutes(entry.laterMs, earlier), 0) << label;
        }
    }
}

TEST(IMRulesTest, ServerIdentifiersCompareExactly) {
    const std::vector<ChatLine> lines{lineAt(Date{}), lineAt(Date{}, "m-1")};
    EXPECT_TRUE(IMRules::holdsServerID(lines, "m-1"));
    EXPECT_FALSE(IMRules::holdsServerID(lines, "M-1"));
    EXPECT_FALSE(IMRules::holdsServerID(lines, ""));
}

TEST(IMRulesTest, WarningNotices) {
    EXPECT_EQ(IMRules::warningNotice(std::nullopt, 25).text,
              "You have been warned anonymously. Your warning level is now 25%.");
    EXPECT_TRUE(IMRules::warningNotice(std::nullopt, 25).spans.empty());
    // The warner's name is kept whole, and noted as outside text for the alert to cut on its own.
    const std::string longName(10000, 'R');
    const Sentence named = IMRules::warningNotice(longName, 100);
    EXPECT_EQ(named.text, "You have been warned by " + longName + ". Your warning level is now 100%.");
    ASSERT_EQ(named.spans.size(), 1U);
    EXPECT_EQ(named.text.substr(named.spans[0].from, named.spans[0].to - named.spans[0].from), longName);
}

TEST(IMRulesTest, IdentityNotes) {
    using enum IMRules::FormerHolder;
    const FormerNameHint hint{.name = "Robert", .number = 1002};
    const std::string renamed =
        "This isn't the Bob you know. Your buddy Bob changed their name to Robert (#1002). ";
    const std::string serverSays =
        "The server says the account that went by Bob before is now Robert (#1002). ";
    const struct {
        std::optional<int64_t> number;
        std::optional<FormerNameHint> formerly;
        std::optional<int64_t> known;
        IMRules::FormerHolder holder;
        std::optional<std::string> note;
    } cases[] = {
        {std::nullopt, std::nullopt, 1002, unconfirmed, std::nullopt},
        {1002, std::nullopt, std::nullopt, unconfirmed, std::nullopt},
        {1002, std::nullopt, 1002, unconfirmed, std::nullopt},
        {2000, std::nullopt, 1002, unconfirmed,
         "This Bob (#2000) is a different account from the Bob you've talked to before (#1002)."},
        // A hint the buddy list backs speaks for itself; a known number is not consulted.
        {2000, hint, 2000, buddy, renamed + "This message is from a different account, #2000."},
        {std::nullopt, hint, std::nullopt, buddy, renamed + "This message is from a different account."},
        // One it doesn't back names no buddy: what the session knows of the name, or the server's word.
        {2000, hint, 1002, unconfirmed,
         "This Bob (#2000) is a different account from the Bob you've talked to before (#1002)."},
        {2000, hint, 3000, unconfirmed,
         "This Bob (#2000) is a different account from the Bob you've talked to before (#3000)."},
        {2000, hint, 2000, unconfirmed, std::nullopt},
        {2000, hint, std::nullopt, unconfirmed,
         serverSays + "This message is from a different account, #2000."},
        {std::nullopt, hint, 1002, unconfirmed, serverSays + "This message is from a different account."},
        // A hint naming the sender's own number says nothing that could be pointed out.
        {1002, hint, std::nullopt, buddy, std::nullopt},
        {1002, hint, 5, buddy,
         "This Bob (#1002) is a different account from the Bob you've talked to before (#5)."},
    };
    for (const auto& entry : cases) {
        const std::optional<Sentence> note =
            IMRules::identityNote("Bob", entry.number, entry.formerly, entry.known, entry.holder);
        EXPECT_EQ(note ? std::optional(note->text) : std::nullopt, entry.note)
            << entry.number.value_or(-1) << " known " << entry.known.value_or(-1) << " hint "
            << entry.formerly.has_value();
    }
    // The names stand as outside pieces in the server's sentence too, for the window to isolate them.
    const Sentence said = *IMRules::identityNote("Bob", 2000, hint, std::nullopt, unconfirmed);
    std::vector<std::string> pieces;
    for (const TextSpan& span : said.spans) {
        pieces.push_back(said.text.substr(span.from, span.to - span.from));
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"Bob", "Robert"}));
    // The account talked to before is named as the member knows it; the sender as they spell it.
    const Sentence spelled = *IMRules::identityNote("bOB", 2000, std::nullopt, 1002, unconfirmed, "Bob");
    EXPECT_EQ(spelled.text,
              "This bOB (#2000) is a different account from the Bob you've talked to before (#1002).");
    ASSERT_EQ(spelled.spans.size(), 2U);
    EXPECT_EQ(spelled.text.substr(spelled.spans[1].from, spelled.spans[1].to - spelled.spans[1].from), "Bob");
}

TEST(IMRulesTest, ReadMarksOnlyMoveForward) {
    Keeping::KeptMap<std::string, int64_t> marks;
    marks.put("bob", 500);
    EXPECT_FALSE(IMRules::raiseMark(marks, "bob", 400));
    EXPECT_FALSE(IMRules::raiseMark(marks, "bob", 500));
    EXPECT_TRUE(IMRules::raiseMark(marks, "bob", 600));
    EXPECT_TRUE(IMRules::raiseMark(marks, "cy", 0));
    EXPECT_EQ(*marks.find("bob"), 600);
    EXPECT_EQ(*marks.find("cy"), 0);
    EXPECT_EQ(marks.size(), 2U);
}

TEST(IMRulesTest, HistoryPagingAlwaysMovesForward) {
    const struct {
        int64_t lastAt;
        std::optional<int64_t> asked;
        std::optional<int64_t> next;
    } cases[] = {
        // The boundary millisecond is asked for again: its IMs past the page's end are not lost.
        {2000, 1000, 2000},
        {2000, std::nullopt, 2000},
        // A page that stayed on the millisecond it asked for: asking the same again would never end.
        {3000, 3000, 3001},
        // The server went back before what was asked.
        {2000, 3000, std::nullopt},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(IMRules::nextHistorySince(entry.lastAt, entry.asked), entry.next) << entry.lastAt;
    }
}

} // namespace
} // namespace velmorin
