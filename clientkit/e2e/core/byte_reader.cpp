/*
 * Writes integers high byte first and reads them back from one moving position; the fixed-size
 * reads go through `take`, so its single check covers them.
 */
#include "clientkit/e2e/core/byte_reader.hpp"

#include "clientkit/e2e/core/e2e_error.hpp"

namespace velmorin {

void appendUInt32(crypto::Bytes& out, uint32_t value) {
    // 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

crypto::Bytes ByteReader::take(std::ptrdiff_t count) {
    const auto left = static_cast<std::ptrdiff_t>(data_.size()) - position_;
    // Comparing with what is left avoids adding a huge count to the position, which could
    // overflow.
    if (count < 0 || count > left) {
        fail(E2EError::badEnvelope);
    }
    crypto::Bytes out(data_.begin() + position_, data_.begin() + position_ + count);
    position_ += count;
    return out;
}

uint32_t ByteReader::uint32() {
    const crypto::Bytes four = take(4);
    return (uint32_t{four[0]} << 24) | (uint32_t{four[1]} << 16) | (uint32_t{four[2]} << 8) |
           uint32_t{four[3]};
}

uint8_t ByteReader::byte() {
    return take(1)[0];
}

crypto::Bytes ByteReader::rest() {
    crypto::Bytes out(data_.begin() + position_, data_.end());
    position_ = static_cast<std::ptrdiff_t>(data_.size());
    return out;
}

} // namespace velmorin
