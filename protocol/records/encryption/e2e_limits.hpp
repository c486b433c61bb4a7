#pragma once
// Sizes and limits shared by the whole end-to-end encryption protocol. Byte sizes are of decoded key
// material; the count limits are the service's contract with its clients.
#include <cstdint>
#include <string_view>

namespace velmorin::E2ELimits {

// An X-Wing public key: ML-KEM-768 (1184) followed by X25519 (32).
inline constexpr int64_t kemPublicKeyBytes = 1216;
// An X-Wing ciphertext: ML-KEM-768 (1088) followed by the X25519 share (32).
inline constexpr int64_t kemCiphertextBytes = 1120;
// A device's public identity: Ed25519 (32) followed by ML-DSA-65 (1952).
inline constexpr int64_t identityBytes = 1984;
// A hybrid signature: Ed25519 (64) followed by ML-DSA-65 (3309).
inline constexpr int64_t signatureBytes = 3373;

inline constexpr int64_t devices = 10;
inline constexpr int64_t oneTimePrekeys = 100;
inline constexpr int64_t refillBelow = 20;
inline constexpr int64_t envelopeCharacters = 16384;
inline constexpr int64_t bodyCharacters = 32768;
inline constexpr int64_t inboxDays = 30;
inline constexpr int64_t inboxMessages = 500;

// The plain line that stands for an encrypted message; the dash is U+2014.
inline constexpr std::string_view placeholder = "Encrypted message \u2014 open Velmorin to read it.";

// Whether a device should publish more one-time prekeys, given how many the service now holds for it.
constexpr bool needsMorePrekeys(int64_t held) {
    return held < refillBelow;
}

} // namespace velmorin::E2ELimits
