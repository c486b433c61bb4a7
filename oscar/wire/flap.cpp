/*
 * Builds outgoing FLAP frames and cuts received bytes back into them. Bytes go in through append,
 * then next is called until it returns nothing. A frame is a 6-byte header (0x2A, channel,
 * sequence, payload length, numbers high byte first) and then the payload.
 */
#include "oscar/wire/flap.hpp"

#include <stdexcept>

namespace velmorin {

std::optional<FLAPFrame::Channel> FLAPFrame::channelFrom(uint8_t raw) {
    if (raw >= 1 && raw <= 5) {
        return static_cast<Channel>(raw);
    }
    return std::nullopt;
}

Bytes FLAPFrame::encoded() const {
    if (payload.size() > FLAPDecoder::maxPayload) {
        throw std::length_error("FLAP payload longer than 65535 bytes");
    }
    Bytes out{0x2A,
              channel,
              static_cast<uint8_t>(sequence >> 8),
              static_cast<uint8_t>(sequence & 0xFF),
              static_cast<uint8_t>(payload.size() >> 8),
              static_cast<uint8_t>(payload.size() & 0xFF)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void FLAPDecoder::append(std::span<const uint8_t> bytes) {
    // Frames already cut are dropped here in one go, so next() only has to move start_.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<FLAPFrame> FLAPDecoder::next() {
    if (buffered() < 6) {
        return std::nullopt;
    }
    const uint8_t* head = buffer_.data() + start_;
    // Throwing leaves start_ in place, so every later call throws too until clear() is called.
    if (head[0] != 0x2A) {
        throw OSCARWireError(wire_errors::notOSCAR);
    }
    const std::size_t length = (std::size_t{head[4]} << 8) | head[5];
    if (buffered() < 6 + length) {
        return std::nullopt;
    }
    FLAPFrame frame{head[1], static_cast<uint16_t>((head[2] << 8) | head[3]),
                    Bytes(head + 6, head + 6 + length)};
    start_ += 6 + length;
    return frame;
}

} // namespace velmorin
