#pragma once
// Time-based one-time codes as authenticator apps make them (RFC 6238 over RFC 4226): HMAC-SHA1 of
// the 30-second step count, dynamically truncated to six digits. The loopback server checks the
// sign-in codes of its accounts with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::testing::totp {

inline constexpr int64_t step = 30;
inline constexpr int digits = 6;

// RFC 4648 base32 without padding; nothing for a character outside the alphabet.
std::optional<std::string> base32Decoded(std::string_view text);
std::string base32Encoded(std::string_view bytes);
// The code for a key at a moment, zero-padded to `length` digits.
std::string code(std::string_view key, int64_t unixSeconds, int length = digits);
// Whether a typed code is the key's code for now or for one step either side (clock drift).
bool accepts(std::string_view base32Key, const std::string& typed, int64_t unixSeconds);

} // namespace velmorin::testing::totp
