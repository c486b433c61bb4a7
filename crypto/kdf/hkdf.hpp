#pragma once
// HKDF with SHA-256 (RFC 5869).
#include "crypto/bytes.hpp"

namespace velmorin::crypto {

inline constexpr std::size_t hkdfSha256PseudorandomKeySize = 32;
inline constexpr std::size_t hkdfSha256MaximumLength = 255 * 32;

// The three inputs of the one-call form, named so that they cannot be passed in the wrong order:
// hkdfSha256({.secret = shared, .salt = root, .info = label}, 64).
struct HkdfInput {
    ByteView secret;
    // An empty salt is the same as 32 zero bytes, as the RFC says.
    ByteView salt;
    ByteView info;
};

// Extract then expand. `length` must be 1 to 8160 bytes; otherwise invalidLength.
Bytes hkdfSha256(const HkdfInput& input, std::size_t length);

std::array<uint8_t, hkdfSha256PseudorandomKeySize> hkdfSha256Extract(ByteView salt, ByteView secret);
// The pseudorandom key must be at least 32 bytes and `length` 1 to 8160 bytes; otherwise invalidLength.
Bytes hkdfSha256Expand(ByteView pseudorandomKey, ByteView info, std::size_t length);

} // namespace velmorin::crypto
