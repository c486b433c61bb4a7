#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <array>
#include <memory>
#include <random>

namespace velmorin::unicode {
namespace {

struct LengthCase {
    const char* name;
    std::string text;
    std::size_t graphemes;
    std::size_t utf16;
    std::size_t scalars;
};

class Lengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Lengths, CountEachUnit) {
    const LengthCase& c = GetParam();
    EXPECT_EQ(graphemeCount(c.text), c.graphemes);
    EXPECT_EQ(utf16Length(c.text), c.utf16);
    EXPECT_EQ(scalarCount(c.text), c.scalars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lengths,
    ::testing::Values(LengthCase{"empty", "", 0, 0, 0}, LengthCase{"ascii", "abc", 3, 3, 3},
                      LengthCase{"crlf", "a\r\nb", 3, 4, 4}, LengthCase{"combiningMark", "e\u0301", 1, 2, 2},
                      LengthCase{"zwjFamily", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1, 8, 5},
                      LengthCase{"flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2, 8, 4},
                      LengthCase{"emojiWithSelector", "\u26D4\uFE0F", 1, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Unicode, GraphemePrefixNeverSplitsACluster) {
    const std::string family = "\U0001F468\u200D\U0001F469";
    EXPECT_EQ(graphemePrefix("ab" + family + "c", 3), "ab" + family);
    EXPECT_EQ(graphemePrefix("abc", 10), "abc");
    EXPECT_EQ(graphemePrefix("abc", 0), "");
}

TEST(Unicode, GraphemeBoundariesKeepCrLfTogetherWithAndWithoutBreakRules) {
    using Bounds = std::vector<std::size_t>;
    EXPECT_EQ(graphemeBoundaries("a\r\nb"), (Bounds{0, 1, 3, 4}));
    EXPECT_EQ(graphemeBoundaries("\r\r\n\n"), (Bounds{0, 1, 3, 4}));
    EXPECT_EQ(graphemeBoundaries("\r\n\u00e9"), (Bounds{0, 2, 4}));
    EXPECT_EQ(graphemeBoundaries("e\u0301x"), (Bounds{0, 3, 4}));
    EXPECT_EQ(graphemeBoundaries(""), (Bounds{0}));
}

// ICU's break rules applied directly, as the oracle: a text split without them must split the same way.
std::vector<std::size_t> ruledBoundaries(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    it->setText(utext, status);
    std::vector<std::size_t> boundaries;
    for (int32_t pos = it->first(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        boundaries.push_back(static_cast<std::size_t>(pos));
    }
    utext_close(utext);
    EXPECT_TRUE(U_SUCCESS(status));
    return boundaries;
}

// Every prefix length, compared with the oracle's cut.
void expectPrefixesAsRuled(const std::string& text, const std::vector<std::size_t>& ruled) {
    for (std::size_t count = 0; count < ruled.size(); ++count) {
        ASSERT_EQ(graphemePrefix(text, count), text.substr(0, ruled[count])) << "count " << count;
    }
    EXPECT_EQ(graphemePrefix(text, ruled.size()), text);
}

// Letters with stacks of marks, each kind of control before and after them, and the scalars that only
// the break rules join (emoji sequences, flags, Hangul, conjuncts, prepended signs), alone and mixed.
TEST(Unicode, GraphemeBoundariesAgreeWithTheBreakRules) {
    const std::string marks30 = [] {
        std::string marks;
        for (int i = 0; i < 30; ++i) {
            marks += i % 2 == 0 ? "\u0301" : "\u0316";
        }
        return marks;
    }();
    const std::vector<std::string> texts{
        "w" + marks30 + "w" + marks30 + " x",
        marks30 + "a",                                      // marks with no letter before them
        "a\r\n\u0301b\n\u0301\r\u0301\t\u0301\x7F\u0301",   // a control never takes a mark
        "\u00e9\u0301\u00f1\u20dd\u05d0\u05b8\u0627\u064b", // Latin-1, enclosing, Hebrew and Arabic marks
        "a\u200Db\u200D\u0301",                             // a joiner between letters
        "\u1B05\u1B04a\u102B",                              // spacing marks outside the conjunct scripts
        "a\u00AD\u0301b\u2028\u0301",                       // format and separator controls
        "\u00A9\uFE0F\u0301x",                              // a pictograph in Latin-1
        "\U0001F468\u200D\U0001F469\u0301\u200D\U0001F467", // a family with a mark in it
        "\U0001F1EB\U0001F1F7\U0001F1E9\u0301",             // flags
        "\u1100\u1161\u11A8\uAC00\u0301",                   // Hangul
        "\u0915\u094D\u0937\u0301a",                        // a conjunct
        "\u0600\u0661a\u0301",                              // a prepended sign
        "ab\xC3(\u0301",                                    // ill-formed UTF-8
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<std::size_t> ruled = ruledBoundaries(text);
        EXPECT_EQ(graphemeBoundaries(text), ruled);
        EXPECT_EQ(graphemeCount(text), ruled.size() - 1);
        expectPrefixesAsRuled(text, ruled);
    }
}

// Random texts over an alphabet of letters, marks, joiners and controls.
TEST(Unicode, GraphemeBoundariesOfRandomMarkedTextsAgreeWithTheBreakRules) {
    const std::array<std::string, 12> alphabet{"a",      " ",      "\r",     "\n",     "\t",     "\u0301",
                                               "\u0316", "\u200D", "\u00e9", "\u1B04", "\u00AD", "\u0627"};
    std::mt19937 random(75);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const auto length = std::uniform_int_distribution<int>(1, 24)(random);
        for (int i = 0; i < length; ++i) {
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        }
        SCOPED_TRACE(text);
        const std::vector<std::size_t> ruled = ruledBoundaries(text);
        ASSERT_EQ(graphemeBoundaries(text), ruled);
        expectPrefixesAsRuled(text, ruled);
    }
}

TEST(Unicode, NormalisationAndCase) {
    EXPECT_EQ(nfc("e\u0301"), "\u00e9");
    EXPECT_TRUE(canonicallyEqual("e\u0301", "\u00e9"));
    EXPECT_FALSE(canonicallyEqual("e", "\u00e9"));
    EXPECT_EQ(canonicalHash("e\u0301"), canonicalHash("\u00e9"));
    // The root locale lower-cases a capital I to i, not to a dotless i.
    EXPECT_EQ(lowercased("I\u0130"), "ii\u0307");
    EXPECT_EQ(lowercased("\u0130"), "i\u0307");
    EXPECT_TRUE(caseInsensitiveEqual("Stra\u00dfe", "STRASSE"));
    EXPECT_TRUE(caseInsensitiveEqual("\u00c9COLE", "e\u0301cole"));
    EXPECT_FALSE(caseInsensitiveEqual("\u0131", "i"));
}

TEST(Unicode, CategoriesAndValidity) {
    EXPECT_EQ(generalCategory(U'\u200D'), GeneralCategory::Cf);
    EXPECT_EQ(generalCategory(U'\u2028'), GeneralCategory::Zl);
    EXPECT_EQ(generalCategory(U'\u00A0'), GeneralCategory::Zs);
    EXPECT_EQ(generalCategory(U'\t'), GeneralCategory::Cc);
    EXPECT_TRUE(isWhiteSpace(U'\u0085'));
    EXPECT_FALSE(isWhiteSpace(U'\u200B'));
    EXPECT_TRUE(isValidUtf8("\u00e9\U0001F600"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // an encoded surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // an overlong slash
    EXPECT_EQ(fromUtf16(toUtf16("a\U0001F600")), "a\U0001F600");
    EXPECT_EQ(fromScalars(scalars("\u00e9x")), "\u00e9x");
}

} // namespace
} // namespace velmorin::unicode
