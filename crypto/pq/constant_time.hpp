#pragma once
// Selection whose running time does not depend on the bytes involved.
#include "crypto/bytes.hpp"

namespace velmorin::crypto::lattice {

// Leaves target as it is when keep is true, otherwise overwrites it with replacement (same length).
void selectInConstantTime(bool keep, std::span<uint8_t> target, ByteView replacement);

} // namespace velmorin::crypto::lattice
