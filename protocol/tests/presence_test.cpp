// Status presets and the activity functions.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/tests/round_trip.hpp"
#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// The idleSince value does not fit in 32 bits, so the field has to stay a 64-bit integer all the
// way through.
VELMORIN_ROUND_TRIP(Presence,
                    R"json({"name":"ada","number":42,"status":"away","awayMessage":"brb","avatar":"🦊",
    "pending":true,"idleSince":1700000000000,"custom":{"text":"Busy","emoji":"⛔️","busy":true,"until":5},
    "activity":{"kind":"music","title":"Song","detail":"Band","source":"Player","url":"https://x.example","app":"tunes"},
    "warning":10,"icon":"https://cdn.example/i.png","newMember":true,"classic":"Old Client 5"})json");
VELMORIN_ROUND_TRIP(CustomStatus, R"json({"text":"Out"})json");
// The kind is open text, so a word without an emoji of its own must still come through unchanged.
VELMORIN_ROUND_TRIP(Activity, R"json({"kind":"knitting","title":"Scarf"})json");

TEST(CustomStatus, PresetsInOrder) {
    const auto& presets = CustomStatus::presets;
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets[0].text, "Be right back");
    EXPECT_EQ(presets[0].emoji, "\u23F3");
    // Busy is left unset here, not set to false; the two are different values when records are
    // compared or written.
    EXPECT_FALSE(presets[0].busy.has_value());
    EXPECT_EQ(presets[1].emoji, "\u26D4\uFE0F");
    EXPECT_EQ(presets[1].busy, true);
    EXPECT_EQ(presets[8].text, "On vacation");
    EXPECT_EQ(presets[9].text, "Sleeping");
    EXPECT_EQ(presets[9].busy, true);
    int busy = 0;
    for (const auto& preset : presets) {
        EXPECT_FALSE(preset.until.has_value());
        // Length is counted in grapheme clusters, what a reader sees as one character, not in
        // bytes or code points.
        EXPECT_LE(unicode::graphemeCount(utf8Of(preset.text)), CustomStatus::maximumLength);
        // An unset busy counts as not busy. The total below covers presets 1 and 9, checked above,
        // and two more.
        busy += preset.busy.value_or(false) ? 1 : 0;
    }
    EXPECT_EQ(busy, 4);
}

// Kinds are matched by exact case: "game" has its own emoji and "Join", while "Game" and the empty
// kind fall back to the sparkles and "Open".
TEST(Activity, EmojiActionTitleAndShown) {
    const struct {
        const char* kind;
        const char* emoji;
        const char* action;
    } cases[] = {
        {"music", "\U0001F3B5", "Open"}, {"game", "\U0001F3AE", "Join"}, {"watching", "\U0001F4FA", "Watch"},
        {"live", "\U0001F534", "Watch"}, {"Game", "\u2728", "Open"},     {"", "\u2728", "Open"},
    };
    for (const auto& c : cases) {
        const Activity activity{.kind = c.kind, .title = "T"};
        EXPECT_EQ(activity.emoji(), c.emoji) << c.kind;
        EXPECT_EQ(activity.actionTitle(), c.action) << c.kind;
    }
    Activity song{.kind = "music", .title = "Song"};
    EXPECT_EQ(song.shown(), "\U0001F3B5 Song");
    // A detail that is set but empty still gets the dash, because shown tests for presence, not
    // for content. Turning a blank detail into an absent one is left to cleaned, as
    // CleanedKindSourceLinkAndApp shows.
    song.detail = "";
    EXPECT_EQ(song.shown(), "\U0001F3B5 Song \u2014 ");
    song.detail = "Band";
    EXPECT_EQ(song.shown(), "\U0001F3B5 Song \u2014 Band");
}

// A piece may be several bytes long, so times counts pieces and not characters. Zero or less gives
// an empty text.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Title and kind are both required after cleaning. When nothing but spaces, line breaks, tabs or
// invisible characters was in one of them, the whole activity is dropped, not just that text.
TEST(Activity, CleanedDropsWhatIsNotWorthShowing) {
    EXPECT_FALSE((Activity{.kind = "music", .title = " \n\u3000\r\n "}.cleaned()));
    EXPECT_FALSE((Activity{.kind = "\t\u200B", .title = "Song"}.cleaned()));
    EXPECT_FALSE((Activity{.kind = "music", .title = ""}.cleaned()));
}

// Each line break turns into one space, so CR LF gives two. Tabs and invisible characters go,
// except the zero width joiner that holds emoji sequences together. The cut to 100 counts
// clusters: 101 flags of two code points each become 100 whole flags. Trimming comes before the
// cut and is not repeated: 99 x, a space and "yz" are cut after the space, which stays at the end.
TEST(Activity, CleanedTexts) {
    const struct {
        const char* name;
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"twoLines", "one\ntwo", "one two"},
        {"crlfGivesTwoSpaces", "one\r\ntwo", "one  two"},
        {"tabDisappears", "one\ttwo", "onetwo"},
        {"separators", "a\u2028b\u0085c", "a b c"},
        {"trimmedSpacesOnly", "\u00A0 x y \u3000", "x y"},
        {"zwjSurvives", "\U0001F469\u200D\U0001F4BB", "\U0001F469\u200D\U0001F4BB"},
        {"zeroWidthSpaceGoes", "a\u200Bb", "ab"},
        {"bidiOverrideGoes", "\u202Eevil", "evil"},
        {"combiningKept", "e\u0301", "e\u0301"},
        {"cut", repeated("x", 120), repeated("x", 100)},
        {"cutCountsClusters", repeated("\U0001F1E9\U0001F1EA", 101), repeated("\U0001F1E9\U0001F1EA", 100)},
        {"cutKeepsCombiningMarks", repeated("e\u0301", 101), repeated("e\u0301", 100)},
        {"cutKeepsZwjSequences", repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 101),
         repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 100)},
        {"cutAfterTrimEndsInSpace", repeated("x", 99) + " yz", repeated("x", 99) + " "},
    };
    for (const auto& c : cases) {
        // The same input serves as title and detail, which have to be cleaned by the same rules.
        const auto cleaned = Activity{.kind = "music", .title = c.in, .detail = c.in}.cleaned();
        ASSERT_TRUE(cleaned) << c.name;
        EXPECT_EQ(cleaned->title, c.out) << c.name;
        EXPECT_EQ(cleaned->detail, c.out) << c.name;
    }
}

TEST(Activity, CleanedKindSourceLinkAndApp) {
    const Activity original{.kind = repeated("k", 40),
                            .title = "Song",
                            .detail = "  ",
                            .source = repeated("s", 50),
                            .url = "https://play.example/x",
                            .app = "tunes"};
    const auto cleaned = original.cleaned();
    ASSERT_TRUE(cleaned);
    // Kind and source are cut like the title, but to limits of their own: 16 and 32.
    EXPECT_EQ(cleaned->kind, repeated("k", 16));
    EXPECT_EQ(cleaned->source, repeated("s", 32));
    EXPECT_FALSE(cleaned->detail.has_value());
    EXPECT_EQ(cleaned->url, "https://play.example/x");
    // The app is removed however good its value is, so it does not reach those who are given the
    // cleaned activity.
    EXPECT_FALSE(cleaned->app.has_value());

    const std::string prefix = "https://a.example/";
    const struct {
        std::string url;
        bool kept;
    } links[] = {
        {"http://a.example/", false},
        {"HTTPS://a.example/", false},
        {" https://a.example/", false},
        {prefix + repeated("x", 500 - static_cast<int>(prefix.size())), true},
        {prefix + repeated("x", 501 - static_cast<int>(prefix.size())), false},
    };
    for (const auto& link : links) {
        const auto result = Activity{.kind = "game", .title = "Go", .url = link.url}.cleaned();
        // A refused link costs the activity just its link, not its place.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->url.has_value(), link.kept) << link.url;
    }
    // Already clean: only the app goes.
    const Activity clean{.kind = "game", .title = "Go", .app = "board"};
    EXPECT_TRUE(clean.cleaned() == (Activity{.kind = "game", .title = "Go"}));
}

} // namespace
} // namespace velmorin
