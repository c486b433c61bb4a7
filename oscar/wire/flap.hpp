#pragma once
// FLAP frames: the outer framing of both OSCAR and TOC.
#include "oscar/wire/wire_error.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmorin {

struct FLAPFrame {
    enum class Channel : uint8_t { signOn = 1, data = 2, error = 3, signOff = 4, keepAlive = 5 };

    uint8_t channel = 0;
    uint16_t sequence = 0;
    Bytes payload;

    static std::optional<Channel> channelFrom(uint8_t raw);
    // Throws std::length_error for a payload over FLAPDecoder::maxPayload: such a frame cannot be written.
    Bytes encoded() const;
    bool operator==(const FLAPFrame&) const = default;
};

// Collects received bytes and cuts whole frames from their front, at a cost per frame that does not
// grow with how many wait behind it.
class FLAPDecoder {
public:
    static constexpr std::size_t maxPayload = 65535;

    void append(std::span<const uint8_t> bytes);
    // The next whole frame, or nothing while one is incomplete; throws "not an OSCAR server".
    std::optional<FLAPFrame> next();
    void clear() {
        buffer_.clear();
        start_ = 0;
    }
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    Bytes buffer_;
    // Where the frames not cut yet begin: the bytes before it go at the next append.
    std::size_t start_ = 0;
};

} // namespace velmorin
