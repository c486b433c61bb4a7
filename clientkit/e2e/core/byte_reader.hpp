#pragma once
// Reading and writing the encryption byte formats: raw byte strings one after another, integers as four
// bytes big-endian, no length prefixes.
#include "crypto/bytes.hpp"

#include <cstddef>
#include <cstdint>

namespace velmorin {

void appendUInt32(crypto::Bytes& out, uint32_t value);

inline void appendBytes(crypto::Bytes& out, crypto::ByteView bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A forward-only reader over its own copy of the bytes. A read past the end (or of a negative count) throws
// badEnvelope and leaves the position where it was.
class ByteReader {
public:
    explicit ByteReader(crypto::ByteView bytes) : data_(bytes.begin(), bytes.end()) {}

    crypto::Bytes take(std::ptrdiff_t count);
    uint32_t uint32();
    uint8_t byte();
    crypto::Bytes rest();

    std::ptrdiff_t position() const { return position_; }

private:
    crypto::Bytes data_;
    std::ptrdiff_t position_ = 0;
};

} // namespace velmorin
