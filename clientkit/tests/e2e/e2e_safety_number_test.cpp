// Safety numbers: the same on both sides, sensitive to every key, and recomputed by python.
#include "clientkit/e2e/safety/e2e_safety_number.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/random/secure_random.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using namespace e2etest;

// Checks the number two members compare to confirm each other's device keys. Each account number
// and its list of keys give a half of 30 digits, and the two halves are joined with the smaller
// account's first, so both sides read the same text. The random keys made here have the size of a
// real public identity. Order within a list must not matter, while any changed, added or missing
// key must show.
std::vector<crypto::Bytes> keys(std::size_t count) {
    std::vector<crypto::Bytes> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(crypto::randomBytes(1984));
    }
    return out;
}

TEST(E2ESafetyNumberKnownAnswer, IsFrozen) {
    EXPECT_EQ(E2ESafetyNumber::label, "Velmorin safety number v1\n");
    // The keys are given out of order on purpose, and the next case pins a negative account number
    // with no keys at all.
    EXPECT_EQ(E2ESafetyNumber::digits(42, {bytesOf("key-b"), bytesOf("key-a")}),
              "400015606766937538956882677691");
    EXPECT_EQ(E2ESafetyNumber::digits(-7, {}), "708892869661475667423795170125");
}

TEST(E2ESafetyNumber, IsSymmetricAndFollowsEveryKey) {
    const auto mine = keys(2);
    const auto theirs = keys(3);
    const std::string number = E2ESafetyNumber::make(7, mine, 1000, theirs);
    // Two halves of 30 digits make twelve groups of five, and 60 digits plus 11 spaces are 71
    // characters.
    ASSERT_EQ(number.size(), 71u);
    EXPECT_EQ(std::count(number.begin(), number.end(), ' '), 11);
    EXPECT_EQ(number, E2ESafetyNumber::make(1000, theirs, 7, mine));
    // 35 characters are one half: six groups of five digits with the space after each.
    EXPECT_EQ(number.substr(0, 35), E2ESafetyNumber::make(7, mine, 7, mine).substr(0, 35))
        << "the smaller account's half comes first";

    auto reordered = theirs;
    std::reverse(reordered.begin(), reordered.end());
    EXPECT_EQ(number, E2ESafetyNumber::make(7, mine, 1000, reordered));
    auto changed = theirs;
    // A single flipped bit in one of three keys is enough to change the number.
    changed[1][100] ^= 1;
    EXPECT_NE(number, E2ESafetyNumber::make(7, mine, 1000, changed));
    auto doubled = theirs;
    doubled.push_back(theirs[0]);
    EXPECT_NE(number, E2ESafetyNumber::make(7, mine, 1000, doubled)) << "a key listed twice counts twice";
    EXPECT_NE(number, E2ESafetyNumber::make(7, {mine[0]}, 1000, theirs));
}

TEST(E2ESafetyNumber, EqualNumbersPutTheMemberFirstAndEmptyListsStillGiveSixGroups) {
    const auto mine = keys(1);
    const auto theirs = keys(1);
    const std::string number = E2ESafetyNumber::make(5, mine, 5, theirs);
    // Against account 9, account 5 comes first because it is smaller, so this half is surely that
    // of `mine`. With equal numbers the first argument pair must take the same place.
    EXPECT_EQ(number.substr(0, 35), E2ESafetyNumber::make(5, mine, 9, {}).substr(0, 35));
    EXPECT_EQ(E2ESafetyNumber::make(5, {}, 9, {}).size(), 71u);
}

TEST(E2ESafetyNumberOracle, PythonComputesTheSameHalves) {
    const auto five = keys(5);
    std::vector<std::string> requests;
    // The request starts with the account number as text, and the keys are appended as further hex
    // fields.
    std::string line = request("safety-half", {bytesOf("123456")});
    for (const auto& key : five) {
        line += " " + crypto::hexEncode(key);
    }
    // Short keys where one is a prefix of another test the unsigned, prefix-first order.
    const std::vector<crypto::Bytes> prefixes{hex("ff00"), hex("ff"), hex("7f01"), hex("80")};
    // The expected order is 7f01, 80, ff, ff00. Comparing signed bytes would put 80 and ff before
    // 7f01 and give other digits.
    const auto answers = askPythonOracle(
        {line, request("safety-half", {bytesOf("-1"), prefixes[0], prefixes[1], prefixes[2], prefixes[3]})});
    EXPECT_EQ(textOf(answers[0][0]), E2ESafetyNumber::digits(123456, five));
    EXPECT_EQ(textOf(answers[1][0]), E2ESafetyNumber::digits(-1, prefixes));
}

} // namespace
} // namespace velmorin
