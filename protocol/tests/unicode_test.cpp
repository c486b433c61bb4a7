#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>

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
                      LengthCase{"crlf", "a\r\nb", 3, 4, 4},
                      LengthCase{"combiningMark", "e\u0301", 1, 2, 2},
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
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // an overlong slash
    EXPECT_EQ(fromUtf16(toUtf16("a\U0001F600")), "a\U0001F600");
    EXPECT_EQ(fromScalars(scalars("\u00e9x")), "\u00e9x");
}

} // namespace
} // namespace velmorin::unicode
