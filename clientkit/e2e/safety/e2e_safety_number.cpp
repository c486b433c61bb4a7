/*
 * Hashes each account's number and keys into 30 digits and joins the two halves into one spaced
 * text. make calls digits once per account and puts the smaller number's half first, so two
 * members with different numbers get the same text from swapped arguments. No state is kept
 * between calls.
 */
#include "clientkit/e2e/safety/e2e_safety_number.hpp"

#include "crypto/hash/digest.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velmorin::E2ESafetyNumber {

std::string digits(int64_t account, std::vector<crypto::Bytes> keys) {
    // Unsigned lexicographic order with a prefix first, as std::vector<uint8_t> compares; duplicates stay.
    std::sort(keys.begin(), keys.end());
    const std::string prefix = fmt::format("{}{}\n", label, account);
    crypto::Bytes input(prefix.begin(), prefix.end());
    for (const crypto::Bytes& key : keys) {
        input.insert(input.end(), key.begin(), key.end());
    }
    auto hash = crypto::sha256(input);
    crypto::Bytes round;
    // The hash above is round one, so this adds 1023 more, each over the previous hash followed by
    // the whole input.
    for (int i = 1; i < hashRounds; ++i) {
        round.assign(hash.begin(), hash.end());
        round.insert(round.end(), input.begin(), input.end());
        hash = crypto::sha256(round);
    }
    std::string out;
    for (std::size_t group = 0; group < 6; ++group) {
        uint64_t value = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            // Five bytes form a 40-bit number: 00 00 01 86 A5 is 100005, which gives 00005. Six
            // groups use 30 of the 32 hash bytes.
            value = (value << 8) | hash[group * 5 + i];
        }
        out += fmt::format("{:05}", value % 100000);
    }
    return out;
}

std::string make(int64_t me, const std::vector<crypto::Bytes>& mine, int64_t them,
                 const std::vector<crypto::Bytes>& theirs) {
    const bool mineFirst = me <= them;
    const std::string all =
        mineFirst ? digits(me, mine) + digits(them, theirs) : digits(them, theirs) + digits(me, mine);
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 5) {
        if (!out.empty()) {
            out += ' ';
        }
        out += all.substr(i, 5);
    }
    return out;
}

} // namespace velmorin::E2ESafetyNumber
