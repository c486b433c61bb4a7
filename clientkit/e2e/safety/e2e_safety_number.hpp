#pragma once
// The number two members compare to know that nobody sits between them: 60 digits from both account
// numbers and every device identity of both accounts, the same whoever computes it.
#include "crypto/bytes.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::E2ESafetyNumber {

inline constexpr std::string_view label = "Velmorin safety number v1\n";
static_assert(label.size() == 26);
inline constexpr int hashRounds = 1024;

// Twelve groups of five digits joined by single spaces (71 characters); the half of the smaller account
// number first, the member's own half first when the numbers are equal.
std::string make(int64_t me, const std::vector<crypto::Bytes>& mine, int64_t them,
                 const std::vector<crypto::Bytes>& theirs);

// One account's 30 digits; exposed for the known-answer tests.
std::string digits(int64_t account, std::vector<crypto::Bytes> keys);

} // namespace velmorin::E2ESafetyNumber
