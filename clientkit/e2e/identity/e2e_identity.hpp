#pragma once
// A device's long-term signing identity: an Ed25519 key and an ML-DSA-65 key that sign everything together.
// A signature counts only when both halves verify, so the identity holds while either scheme does.
#include "crypto/bytes.hpp"
#include "crypto/sign/ed25519.hpp"
#include "crypto/util/secret_bytes.hpp"

namespace velmorin {

class E2EIdentity {
public:
    static constexpr std::size_t seedBytes = 32;

    // From the two 32-byte seeds the device state keeps; badKey when either does not make a key.
    E2EIdentity(crypto::ByteView classicalSeed, crypto::ByteView quantumSeed);

    // Ed25519 public key (32 bytes) ‖ ML-DSA-65 public key (1952 bytes).
    crypto::Bytes publicKey() const;
    // Ed25519 signature (64 bytes) ‖ ML-DSA-65 signature without context (3309 bytes).
    crypto::Bytes sign(crypto::ByteView message) const;

    // Never throws: wrong lengths, keys that do not parse and bad signatures are all simply not valid.
    static bool isValid(crypto::ByteView signature, crypto::ByteView message,
                        crypto::ByteView publicKey) noexcept;

private:
    crypto::Ed25519PrivateKey classical_;
    crypto::SecretBytes quantum_;
    crypto::Bytes quantumPublic_;
};

} // namespace velmorin
