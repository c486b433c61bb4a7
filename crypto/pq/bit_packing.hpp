#pragma once
// Packing of polynomial coefficients into bytes, least significant bit first, as both lattice schemes
// encode their keys, ciphertexts and signatures.
#include "crypto/bytes.hpp"

namespace velmorin::crypto::lattice {

// Writes the low `bits` bits of every value; out must hold exactly values.size() * bits / 8 bytes.
void packBits(std::span<const int32_t> values, unsigned bits, std::span<uint8_t> out);
// Reads values of `bits` bits each; in must hold exactly values.size() * bits / 8 bytes.
void unpackBits(ByteView in, unsigned bits, std::span<int32_t> values);

} // namespace velmorin::crypto::lattice
