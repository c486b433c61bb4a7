#pragma once
// One-shot message digests.
#include "crypto/bytes.hpp"

namespace velmorin::crypto {

std::array<uint8_t, 32> sha256(ByteView data);
// MD5 is broken as a hash; only the outside networks' sign-on still asks for it.
std::array<uint8_t, 16> md5(ByteView data);

} // namespace velmorin::crypto
