#include "protocol/records/text/markup.hpp"

#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/text/marker_pairs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <random>

namespace velmorin {

void PrintTo(const Markup::Piece& piece, std::ostream* out) {
    *out << encodeRecord(piece).dump();
}
void PrintTo(const Markup::IndexedRun& run, std::ostream* out) {
    *out << encodeRecord(run).dump();
}
void PrintTo(const MarkerPairs::Pair& pair, std::ostream* out) {
    *out << pair.opener << "-" << pair.closer << " of mark " << pair.mark;
}

namespace {

using Piece = Markup::Piece;
using TextRun = Markup::Run;
using Span = TextStyle::Span;
using Spans = std::vector<Span>;

constexpr const char* white = "#ffffff";
constexpr const char* black = "#000000";

// Runs written compactly: "[flags]text" joined by "|", flags b(old) i(talic) u(nderline) s(trike).
std::string describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& run : runs) {
        if (!out.empty()) {
            out += "|";
        }
        std::string flags;
        flags += run.bold ? "b" : "";
        flags += run.italic ? "i" : "";
        flags += run.underline ? "u" : "";
        flags += run.strike ? "s" : "";
        out += flags.empty() ? run.text : "[" + flags + "]" + run.text;
    }
    return out;
}

TEST(Markup, Parse) {
    struct Case {
        const char* text;
        const char* runs;
    };
    const Case cases[] = {
        {"*bold*", "[b]bold"},
        {"__under__", "[u]under"},
        {"~gone~", "[s]gone"},
        {"_it_", "[i]it"},
        {"*", "*"},
        {"**", "**"},
        {"snake_case_name", "snake_case_name"},
        {"* a*", "* a*"},             // an opener is followed by no whitespace
        {"*a *", "*a *"},             // a closer is preceded by no whitespace
        {"*a*b", "*a*b"},             // a closer is followed by a boundary
        {"*a*, then", "[b]a|, then"}, // punctuation is one
        {"x*a*", "x*a*"},             // an opener follows a boundary
        {"*bold _both* italic_", "[b]bold |[bi]both|[i] italic"},
        {"*_x_*", "[bi]x"},
        {"_*x*_", "[bi]x"},
        {"_a__", "[i]a_"},              // two underscores are underline, so italic pairs with the last one
        {"__a_", "_|[i]a"},             // no underline closer, so the second underscore opens italic
        {"*a *b* c*", "[b]a |[b]b| c"}, // flags are switches: the first closer ends bold
        // A run of stars is pairs of markers, each star its neighbour's boundary; a lone star before
        // a space opens nothing and stays.
        {"***", "[b]*"},
        {"* Grace left", "* Grace left"},
        {"*** Grace left; **two** *one* _u_ ~~s~~ `c`", " Grace left; |[b]two| *one| |[i]u| |[s]s| `c`"},
        // Characters are judged by their first scalar.
        {"\xC2\xA1*hola*!", "\xC2\xA1|[b]hola|!"},        // ¡ is punctuation
        {"\xF0\x9F\x98\x80*x*", "\xF0\x9F\x98\x80|[b]x"}, // an emoji is a symbol
        {"a\xC2\xA0*b*", "a\xC2\xA0|[b]b"},               // no-break space is whitespace
        {"e\xCC\x81*x*", "e\xCC\x81*x*"},                 // e + combining acute is a letter
        {"*x*\xCC\x81", "*x*\xCC\x81"},                   // a star with a combining mark is no marker
        {"*\xE2\x80\x83x*", "*\xE2\x80\x83x*"},           // em space after an opener
        // Links are never read for markers.
        {"http://example.com/_a_b_", "http://example.com/_a_b_"},
        {"see HTTPS://x.org/*a*", "see HTTPS://x.org/*a*"},
        {"(www.x.org/_b_)", "(www.x.org/_b_)"},
        {"ahttp://x.org/_b_", "ahttp://x.org/|[i]b"}, // a link starts at a word boundary
        {"*www.example.com*", "*www.example.com*"},   // the closer belongs to the link
        {"*see https://x.org now*", "[b]see https://x.org now"},
        {"_ftp://x.org/_", "[i]ftp://x.org/"}, // not a web link
        // A link found after characters of two code units each ends where it ends.
        {"\xF0\x9F\x98\x80"
         "e\xCC\x81 http://x.org/_a_ _b_",
         "\xF0\x9F\x98\x80"
         "e\xCC\x81 http://x.org/_a_ |[i]b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(Markup::parse(c.text)), c.runs) << c.text;
    }
}

// Pairing as it was first written: each opener scans to the end of the text for its closer, which costs
// the square of the number of openers that find none. Kept as the oracle the pairing must agree with.
std::vector<MarkerPairs::Pair> scannedPairs(const std::vector<MarkerPairs::Slot>& c) {
    const std::size_t n = c.size();
    std::vector<bool> used(n, false);
    std::vector<MarkerPairs::Pair> pairs;
    std::size_t p = 0;
    while (p < n) {
        if (used[p] || !c[p].mark) {
            ++p;
            continue;
        }
        const std::size_t m = *c[p].mark;
        const std::size_t length = c[p].length;
        const bool opener = (p == 0 || c[p - 1].boundary) && p + length < n && !c[p + length].whitespace;
        std::optional<std::size_t> closer;
        for (std::size_t q = p + length + 1; opener && q < n && !closer; ++q) {
            if (!used[q] && c[q].mark == m && !c[q - 1].whitespace &&
                (q + length == n || c[q + length].boundary)) {
                closer = q;
            }
        }
        if (!closer) {
            ++p;
            continue;
        }
        pairs.push_back(MarkerPairs::Pair{p, m, *closer});
        for (std::size_t i = 0; i < length; ++i) {
            used[p + i] = true;
            used[*closer + i] = true;
        }
        p += length;
    }
    return pairs;
}

void expectPairsAsScanned(const std::string& text) {
    const std::vector<MarkerPairs::Slot> slots = MarkerPairs::slotsOf(text);
    ASSERT_EQ(MarkerPairs::of(slots), scannedPairs(slots)) << '"' << text << '"';
}

TEST(Markup, PairsAsAScanToTheEndWould) {
    // Closers used by an earlier pair, overlapping and nested pairs, a closer that is the second half of
    // an underline marker, links, and openers that find nothing.
    const char* const tricky[] = {
        "*a *b* c*",
        "_a__",
        "__a_",
        "___a___",
        "__a___b__",
        "_a_a_",
        "*_~a~_*",
        "*_a* b_",
        "_*a_ b*",
        "~~a~~",
        "*a*b*",
        "a*b*c",
        "*a **b**",
        "__a__b__",
        "_ _a_ _",
        "*a\xCC\x81*",
        "*\xCC\x81"
        "a*",
        "*a* *",
        "*http://x.org/*a* b*",
        "_www.x.org_ _a_",
        "*a ~b _c d_ e~ f*",
        "____",
        "*a *a *a *a*",
        "_a _a _a_ a_",
        "~a, ~b.~ c~!",
        "__a _b__ c_",
        "*",
        "**",
        "",
    };
    for (const char* text : tricky) {
        expectPairsAsScanned(text);
    }
    // Seeded random lines of markers, letters, spaces, punctuation and a combining mark.
    const std::vector<std::string> alphabet{"*", "_", "~", "a",        "b",  " ",
                                            ",", "(", ".", "\xCC\x81", "__", "\xC2\xA0"};
    std::mt19937 random(75);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int line = 0; line < 4000; ++line) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        expectPairsAsScanned(text);
    }
}

// The fastest of a few parses of `text`, so that a busy machine slows the comparison less.
std::chrono::nanoseconds fastestParse(const std::string& text) {
    auto fastest = std::chrono::nanoseconds::max();
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<TextRun> runs = Markup::parse(text);
        fastest = std::min(fastest, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start));
        EXPECT_FALSE(runs.empty());
    }
    return fastest;
}

TEST(Markup, UnclosedMarkersCostAsMuchAsPlainText) {
    // 20,000 openers, none with a closer: a scan to the end from each made this line take seconds;
    // paired in one pass it costs about what a plain line of as many letters does.
    std::string unclosed;
    for (int marker = 0; marker < 20'000; ++marker) {
        unclosed += std::string(1, "*_~"[marker % 3]) + "a ";
    }
    EXPECT_EQ(Markup::plain(unclosed), unclosed);
    const auto plain = fastestParse(std::string(unclosed.size(), 'w'));
    const auto marked = fastestParse(unclosed);
    EXPECT_LT(marked, 5 * plain) << marked.count() << " ns against " << plain.count() << " ns plain";
}

TEST(Markup, StartsCountUtf16UnitsWithTheMarkers) {
    EXPECT_EQ(Markup::indexed("a *b*"), (std::vector<Markup::IndexedRun>{
                                            {.run = {"a "}, .starts = {0, 1}},
                                            {.run = {"b", true}, .starts = {3}},
                                        }));
    // CR LF is one character of two units, in ASCII text as in any other.
    EXPECT_EQ(Markup::indexed("a\r\n*b*"), (std::vector<Markup::IndexedRun>{
                                               {.run = {"a\r\n"}, .starts = {0, 1}},
                                               {.run = {"b", true}, .starts = {4}},
                                           }));
    // The emoji takes two units; the family emoji is one character of eleven units.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    EXPECT_EQ(Markup::indexed("\xF0\x9F\x98\x80 _" + family + "x_"),
              (std::vector<Markup::IndexedRun>{
                  {.run = {"\xF0\x9F\x98\x80 "}, .starts = {0, 2}},
                  {.run = {.text = family + "x", .italic = true}, .starts = {4, 12}},
              }));
}

TEST(Markup, Plain) {
    EXPECT_EQ(Markup::plain("a *b* c"), "a b c");
    EXPECT_EQ(Markup::plain("a * b_c"), "a * b_c");
    EXPECT_EQ(Markup::plain(""), "");
}

TEST(Markup, Layout) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<TextStyle> style;
        const char* background;
        const char* foreground;
        std::vector<Piece> pieces;
    };
    const TextRun bold{.text = "", .bold = true};
    const auto piece = [](TextRun run, std::string text, std::optional<std::string> color = std::nullopt,
                          std::optional<std::string> size = std::nullopt,
                          std::optional<std::string> back = std::nullopt) {
        run.text = std::move(text);
        return Piece{.run = std::move(run),
                     .color = std::move(color),
                     .size = std::move(size),
                     .back = std::move(back)};
    };
    const Case cases[] = {
        {"no style", "a *b*", std::nullopt, white, black, {piece({}, "a "), piece(bold, "b")}},
        {"empty text", "", TextStyle{.color = "#ff0000"}, white, black, {}},
        {"spans count the markers",
         "*hi* there",
         TextStyle{.spans = Spans{{.from = 0, .to = 4, .color = "#FF0000"}}},
         white,
         black,
         {piece(bold, "hi", "#ff0000"), piece({}, " there")}},
        {"style colour made readable on white",
         "ab",
         TextStyle{.color = "#ffff00"},
         white,
         black,
         {piece({}, "ab", "#8c8c00")}},
        {"style colour readable on black",
         "ab",
         TextStyle{.color = "#ffff00"},
         black,
         white,
         {piece({}, "ab", "#ffff00")}},
        {"rainbow whatever the background",
         "*a* b",
         TextStyle{.color = "RAINBOW"},
         white,
         black,
         {piece(bold, "a", "rainbow"), piece({}, " b", "rainbow")}},
        {"highlight where the foreground reads",
         "ab",
         TextStyle{.spans = Spans{{.from = 0, .to = 2, .back = "#0000ff"}}},
         black,
         white,
         {piece({}, "ab", white, std::nullopt, "#0000ff")}},
        {"highlight where it does not",
         "ab",
         TextStyle{.spans = Spans{{.from = 0, .to = 2, .back = "#ffff00"}}},
         black,
         white,
         {piece({}, "ab", black, std::nullopt, "#ffff00")}},
        {"colour made readable on its highlight",
         "ab",
         TextStyle{.spans = Spans{{.from = 0, .to = 2, .color = "#ffff00", .back = white}}},
         black,
         white,
         {piece({}, "ab", "#8c8c00", std::nullopt, white)}},
        {"span size normal under a large style",
         "abcd",
         TextStyle{.size = "large", .spans = Spans{{.from = 1, .to = 3, .size = "normal"}}},
         white,
         black,
         {piece({}, "a", std::nullopt, "large"), piece({}, "bc"), piece({}, "d", std::nullopt, "large")}},
        {"pieces never cross runs",
         "*ab* cd",
         TextStyle{.color = "#ff0000"},
         white,
         black,
         {piece(bold, "ab", "#ff0000"), piece({}, " cd", "#ff0000")}},
        {"span cursor across runs",
         "*ab* cd",
         TextStyle{.spans = Spans{{.from = 2, .to = 5, .color = "#0000ff"}}},
         white,
         black,
         {piece(bold, "a"), piece(bold, "b", "#0000ff"), piece({}, " ", "#0000ff"), piece({}, "cd")}},
        {"spans clamped off a surrogate pair",
         "a\xF0\x9F\x98\x80"
         "b",
         TextStyle{.spans = Spans{{.from = 2, .to = 3, .size = "huge"}}},
         white,
         black,
         {piece({}, "a"), piece({}, "\xF0\x9F\x98\x80", std::nullopt, "huge"), piece({}, "b")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Markup::layout(c.text, c.style, c.background, c.foreground), c.pieces) << c.name;
    }
}

TEST(Markup, PieceScale) {
    EXPECT_EQ((Piece{.size = "huge"}).scale(), 1.8);
    EXPECT_EQ(Piece{}.scale(), 1.0);
}

} // namespace
} // namespace velmorin
