#pragma once
// Random bytes from the operating system's generator. A failure aborts the process: there is no weaker
// source to fall back to.
#include "crypto/bytes.hpp"

namespace velmorin::crypto {

void fillRandom(std::span<uint8_t> out);
Bytes randomBytes(std::size_t count);
// A uniformly distributed value in [0, bound); bound must be positive.
uint64_t randomBelow(uint64_t bound);

} // namespace velmorin::crypto
