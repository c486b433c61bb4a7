#include "protocol/records/text/text_style.hpp"

#include "protocol/records/coding/json_coding.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace velmorin {

void PrintTo(const TextStyle& style, std::ostream* out) {
    *out << encodeRecord(style).dump();
}

namespace {

VELMORIN_ROUND_TRIP(TextStyle, R"({})");
VELMORIN_ROUND_TRIP(TextStyle, R"({"font":"mono","size":"huge","color":"#ff0000",
    "spans":[{"from":0,"to":3,"color":"rainbow"},{"from":2,"to":9,"size":"small","back":"#00ff00"}]})");

using Span = TextStyle::Span;
using Spans = std::vector<Span>;

constexpr const char* red = "#ff0000";
constexpr const char* blue = "#0000ff";

TextStyle withSpans(Spans spans) {
    return TextStyle{.spans = std::move(spans)};
}

TEST(TextStyle, CleanedKeepsOnlyKnownNonDefaultWordsAndColours) {
    struct Case {
        const char* name;
        TextStyle style;
        std::optional<TextStyle> expected;
    };
    const Case cases[] = {
        {"defaults", {.font = "sans", .size = "normal"}, std::nullopt},
        {"font words are case-sensitive", {.font = "Serif"}, std::nullopt},
        {"size words are case-sensitive", {.size = "Huge"}, std::nullopt},
        {"known words", {.font = "script", .size = "larger"}, TextStyle{.font = "script", .size = "larger"}},
        {"colour lower-cased", {.color = "#FF00AA"}, TextStyle{.color = "#ff00aa"}},
        {"rainbow in capitals", {.color = "RAINBOW"}, TextStyle{.color = "rainbow"}},
        {"five digits", {.color = "#ff00a"}, std::nullopt},
        {"no hash", {.color = "ff00aa"}, std::nullopt},
        {"not a digit", {.color = "#ff00ag"}, std::nullopt},
        {"spans never kept",
         {.font = "mono", .spans = Spans{{.from = 0, .to = 1, .color = red}}},
         TextStyle{.font = "mono"}},
        {"only spans", withSpans({{.from = 0, .to = 1, .color = red}}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.cleaned(), c.expected) << c.name;
    }
}

TEST(TextStyle, CleanedForTextMakesSpansValid) {
    struct Case {
        const char* name;
        TextStyle style;
        std::string text;
        std::optional<TextStyle> expected;
    };
    const std::string ten = "0123456789";
    const std::string twenty = ten + ten;
    const std::string emoji = "a\xF0\x9F\x98\x80"
                              "b"; // a, U+1F600 (units 1 and 2), b
    const Case cases[] = {
        {"rainbow highlight dropped", withSpans({{.from = 0, .to = 3, .color = blue, .back = "rainbow"}}),
         ten, withSpans({{.from = 0, .to = 3, .color = blue}})},
        {"span with only a rainbow highlight", withSpans({{.from = 0, .to = 3, .back = "RAINBOW"}}), ten,
         std::nullopt},
        {"span colour word cleaned", withSpans({{.from = 0, .to = 3, .color = "Rainbow", .back = "#00FF00"}}),
         ten, withSpans({{.from = 0, .to = 3, .color = "rainbow", .back = "#00ff00"}})},
        {"normal size without a style size", withSpans({{.from = 0, .to = 3, .size = "normal"}}), ten,
         std::nullopt},
        {"unknown span size", withSpans({{.from = 0, .to = 3, .size = "Large"}}), ten, std::nullopt},
        {"normal size under a large style",
         {.size = "large",
          .spans = Spans{{.from = 0, .to = 3, .size = "normal"}, {.from = 5, .to = 7, .size = "large"}}},
         ten,
         TextStyle{.size = "large", .spans = Spans{{.from = 0, .to = 3, .size = "normal"}}}},
        {"negative from clamped", withSpans({{.from = -5, .to = 3, .color = red}}), ten,
         withSpans({{.from = 0, .to = 3, .color = red}})},
        {"to past the end clamped", withSpans({{.from = 4, .to = 1000, .color = red}}), ten,
         withSpans({{.from = 4, .to = 10, .color = red}})},
        {"extreme positions clamped",
         withSpans({{.from = std::numeric_limits<int64_t>::min(),
                     .to = std::numeric_limits<int64_t>::max(),
                     .color = red}}),
         ten, withSpans({{.from = 0, .to = 10, .color = red}})},
        {"empty text keeps the base",
         {.color = blue, .spans = Spans{{.from = 0, .to = 3, .color = red}}},
         "",
         TextStyle{.color = blue}},
        {"empty text, spans only", withSpans({{.from = 0, .to = 3, .color = red}}), "", std::nullopt},
        {"reversed span dropped", withSpans({{.from = 6, .to = 2, .color = red}}), ten, std::nullopt},
        {"start inside a surrogate pair", withSpans({{.from = 2, .to = 4, .color = red}}), emoji,
         withSpans({{.from = 1, .to = 4, .color = red}})},
        {"end inside a surrogate pair", withSpans({{.from = 0, .to = 2, .color = red}}), emoji,
         withSpans({{.from = 0, .to = 1, .color = red}})},
        {"inside a surrogate pair and nothing else", withSpans({{.from = 2, .to = 2, .color = red}}), emoji,
         std::nullopt},
        {"only surrogate pairs stay whole", withSpans({{.from = 1, .to = 2, .color = red}}), "e\xCC\x81x",
         withSpans({{.from = 1, .to = 2, .color = red}})},
        {"overlap takes the later colour",
         withSpans({{.from = 0, .to = 10, .color = red}, {.from = 5, .to = 15, .color = blue}}), twenty,
         withSpans({{.from = 0, .to = 5, .color = red}, {.from = 5, .to = 15, .color = blue}})},
        {"later span without colour keeps the colour",
         withSpans({{.from = 0, .to = 10, .color = red}, {.from = 0, .to = 10, .size = "large"}}), ten,
         withSpans({{.from = 0, .to = 10, .color = red, .size = "large"}})},
        {"inner span over an outer one",
         withSpans(
             {{.from = 0, .to = 10, .color = red, .back = "#ffff00"}, {.from = 3, .to = 5, .color = blue}}),
         ten,
         withSpans({{.from = 0, .to = 3, .color = red, .back = "#ffff00"},
                    {.from = 3, .to = 5, .color = blue, .back = "#ffff00"},
                    {.from = 5, .to = 10, .color = red, .back = "#ffff00"}})},
        {"descending order sorted",
         withSpans({{.from = 5, .to = 10, .color = blue}, {.from = 0, .to = 5, .color = red}}), ten,
         withSpans({{.from = 0, .to = 5, .color = red}, {.from = 5, .to = 10, .color = blue}})},
        {"touching equal spans merged",
         withSpans({{.from = 0, .to = 5, .color = red}, {.from = 5, .to = 10, .color = red}}), ten,
         withSpans({{.from = 0, .to = 10, .color = red}})},
        {"equal spans with a gap stay apart",
         withSpans({{.from = 0, .to = 4, .color = red}, {.from = 6, .to = 10, .color = red}}), ten,
         withSpans({{.from = 0, .to = 4, .color = red}, {.from = 6, .to = 10, .color = red}})},
        {"span colour equal to the style colour",
         {.color = "#FF0000", .spans = Spans{{.from = 0, .to = 3, .color = red}}},
         ten,
         TextStyle{.color = red}},
        {"segment equal to the base between two spans",
         {.color = red,
          .spans = Spans{{.from = 0, .to = 10, .color = blue}, {.from = 3, .to = 5, .color = red}}},
         ten,
         TextStyle{.color = red,
                   .spans =
                       Spans{{.from = 0, .to = 3, .color = blue}, {.from = 5, .to = 10, .color = blue}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.cleaned(c.text), c.expected) << c.name;
    }
}

TEST(TextStyle, CleanedForTextReadsOnlyTheFirstHundredSpans) {
    Spans spans(TextStyle::spanLimit, Span{.from = 5, .to = 5, .color = red}); // all dropped
    spans.resize(150, Span{.from = 0, .to = 3, .color = red});
    EXPECT_EQ(withSpans(spans).cleaned("0123456789"), std::nullopt);

    spans[TextStyle::spanLimit - 1] = Span{.from = 4, .to = 6, .color = blue};
    EXPECT_EQ(withSpans(spans).cleaned("0123456789"), withSpans({{.from = 4, .to = 6, .color = blue}}));
}

TEST(TextStyle, MovedShiftsEverySpanAndSaturates) {
    const TextStyle style{.font = "mono", .spans = Spans{{.from = 2, .to = 6, .color = red}}};
    const TextStyle moved = style.moved(-4);
    EXPECT_EQ(moved, (TextStyle{.font = "mono", .spans = Spans{{.from = -2, .to = 2, .color = red}}}));
    EXPECT_EQ(moved.cleaned("ab"),
              (TextStyle{.font = "mono", .spans = Spans{{.from = 0, .to = 2, .color = red}}}));

    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    const TextStyle far =
        withSpans({{.from = max - 1, .to = max, .color = red}, {.from = min, .to = min + 1}});
    EXPECT_EQ(far.moved(10),
              withSpans({{.from = max, .to = max, .color = red}, {.from = min + 10, .to = min + 11}}));
    EXPECT_EQ(far.moved(min), withSpans({{.from = -2, .to = -1, .color = red}, {.from = min, .to = min}}));

    EXPECT_EQ(TextStyle{.color = red}.moved(3), TextStyle{.color = red});
    EXPECT_EQ(withSpans({}).moved(3), withSpans({}));
}

TEST(TextStyle, WithoutSpans) {
    EXPECT_EQ(withSpans({{.from = 0, .to = 1, .color = red}}).withoutSpans(), std::nullopt);
    const TextStyle style{
        .font = "sans", .color = "#FFFFFF", .spans = Spans{{.from = 0, .to = 1, .color = red}}};
    EXPECT_EQ(style.withoutSpans(), (TextStyle{.font = "sans", .color = "#FFFFFF"}));
}

TEST(TextStyle, Scale) {
    const std::pair<std::optional<std::string>, double> cases[] = {
        {"small", 0.85}, {"normal", 1.0}, {"large", 1.2}, {"larger", 1.45},
        {"huge", 1.8},   {"Large", 1.0},  {"", 1.0},      {std::nullopt, 1.0},
    };
    for (const auto& [size, factor] : cases) {
        EXPECT_EQ(TextStyle::scale(size), factor) << size.value_or("absent");
        EXPECT_EQ(TextStyle{.size = size}.scale(), factor);
    }
}

} // namespace
} // namespace velmorin
