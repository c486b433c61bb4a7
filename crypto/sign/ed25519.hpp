#pragma once
// Ed25519 signatures (RFC 8032, the pure variant without context).
#include "crypto/bytes.hpp"
#include "crypto/detail/openssl.hpp"

namespace velmorin::crypto {

inline constexpr std::size_t ed25519SeedSize = 32;
inline constexpr std::size_t ed25519PublicKeySize = 32;
inline constexpr std::size_t ed25519SignatureSize = 64;

using Ed25519Signature = std::array<uint8_t, ed25519SignatureSize>;

class Ed25519PublicKey {
public:
    // Throws invalidLength unless `raw` is 32 bytes. Whether the bytes are a point on the curve shows only
    // when verifying: such a key verifies nothing.
    explicit Ed25519PublicKey(ByteView raw);

    ByteView bytes() const { return raw_; }
    // False for a signature of the wrong length, a malformed one, or one that does not match.
    bool verify(ByteView message, ByteView signature) const noexcept;

    friend bool operator==(const Ed25519PublicKey& a, const Ed25519PublicKey& b) { return a.raw_ == b.raw_; }

private:
    detail::SharedPkey key_;
    detail::CurveKeyBytes raw_{};
};

// The private key is its 32-byte seed (RFC 8032's "private key"); OpenSSL holds it and wipes it when the last
// copy goes away.
class Ed25519PrivateKey {
public:
    // Throws invalidLength unless `seed` is 32 bytes.
    explicit Ed25519PrivateKey(ByteView seed);
    static Ed25519PrivateKey generate();

    const Ed25519PublicKey& publicKey() const { return publicKey_; }
    Ed25519Signature sign(ByteView message) const;

private:
    detail::SharedPkey key_;
    Ed25519PublicKey publicKey_;
};

// One call for checking a signature against raw key bytes: false for any malformed input, never throws.
bool ed25519Verify(ByteView publicKey, ByteView message, ByteView signature) noexcept;

} // namespace velmorin::crypto
