/*
 * Checks the flag lookup against raw UTF-8 bytes and the code set against the iso-codes package's
 * JSON, which must be installed on the machine running the test.
 */
#include "protocol/records/countries/countries.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace velmorin {
namespace {

TEST(Countries, FlagOfAnAssignedCodeInAnyCase) {
    // A flag is two regional indicators, four bytes each: A ends in A6, so U, twenty letters on,
    // ends in BA.
    const std::string usa = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8";
    EXPECT_EQ(Countries::flag("us"), usa);
    EXPECT_EQ(Countries::flag("US"), usa);
    EXPECT_EQ(Countries::flag("Az"), "\xF0\x9F\x87\xA6\xF0\x9F\x87\xBF");
    // Unassigned codes, padded codes and wrong lengths give an empty string, not an error.
    for (const char* code : {"uk", "XK", "EU", "AN", " US", "US ", "USA", "", "u"}) {
        EXPECT_EQ(Countries::flag(code), "") << code;
    }
}

TEST(Countries, CodesAreTheAssignedIsoCodes) {
    EXPECT_EQ(Countries::codes().size(), 249u);
    EXPECT_TRUE(Countries::codes().contains("GB"));
    EXPECT_FALSE(Countries::codes().contains("gb"));

    std::ifstream file("/usr/share/iso-codes/json/iso_3166-1.json");
    // Stops here so that a missing file is reported by name and not as a parse error.
    ASSERT_TRUE(file) << "the iso-codes package is missing";
    const nlohmann::json data = nlohmann::json::parse(file);
    std::set<std::string, std::less<>> reference;
    for (const auto& country : data.at("3166-1")) {
        reference.insert(country.at("alpha_2").get<std::string>());
    }
    EXPECT_EQ(Countries::codes(), reference);
}

} // namespace
} // namespace velmorin
