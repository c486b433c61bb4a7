#include "clientkit/countries/country_names.hpp"

#include "protocol/records/countries/countries.hpp"

#include <QLocale>

#include <gtest/gtest.h>

#include <set>

namespace velmorin {
namespace {

class CountryNamesTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(CountryNamesTest, NamesAndLabels) {
    EXPECT_EQ(CountryNames::name("FR"), "France");
    EXPECT_EQ(CountryNames::name("DE", "de_DE"), "Deutschland");
    EXPECT_EQ(CountryNames::label("FR"), "\U0001F1EB\U0001F1F7 France");
    // A code the locale has no name for comes back exactly as passed, and has no flag.
    EXPECT_EQ(CountryNames::name("QQ"), "QQ");
    EXPECT_EQ(CountryNames::name(""), "");
    EXPECT_EQ(CountryNames::label("QQ"), " QQ");
}

TEST_F(CountryNamesTest, SortedHoldsEveryCodeOnceInNameOrder) {
    for (const char* locale : {"en_US", "de_DE", "sv_SE"}) {
        const auto sorted = CountryNames::sorted(locale);
        EXPECT_EQ(sorted.size(), 249U);
        EXPECT_EQ(std::set<std::string>(sorted.begin(), sorted.end()).size(), 249U);
    }
    const auto english = CountryNames::sorted("en_US");
    const auto position = [&](std::string_view code) {
        return std::ranges::find(english, code) - english.begin();
    };
    // Names, not codes, decide: Germany (DE) after France (FR), and Åland (AX) among the A's.
    EXPECT_LT(position("FR"), position("DE"));
    EXPECT_LT(position("AX"), position("AL"));
    EXPECT_EQ(english.front(), "AF");
    EXPECT_EQ(CountryNames::sorted().size(), 249U);
}

TEST_F(CountryNamesTest, SuggestedIsTheLocalesCountry) {
    EXPECT_EQ(CountryNames::suggested(), "US");
    EXPECT_EQ(CountryNames::suggested("fr_CA"), "CA");
    EXPECT_EQ(CountryNames::suggested("es_419"), std::nullopt);
    EXPECT_EQ(CountryNames::suggested("fr"), std::nullopt);
}

} // namespace
} // namespace velmorin
