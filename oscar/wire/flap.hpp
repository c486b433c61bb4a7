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

// Collects received bytes and cuts whole frames from their front.
class FLAPDecoder {
public:
    static constexpr std::size_t maxPayload = 65535;

    void append(std::span<const uint8_t> bytes);
    // The next whole frame, or nothing while one is incomplete; throws "not an OSCAR server".
    std::optional<FLAPFrame> next();
    void clear() { buffer_.clear(); }
    std::size_t buffered() const { return buffer_.size(); }

private:
    Bytes buffer_;
};

} // namespace velmorin
