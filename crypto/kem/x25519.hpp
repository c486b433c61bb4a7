#pragma once
// X25519 Diffie-Hellman (RFC 7748).
#include "crypto/bytes.hpp"
#include "crypto/detail/openssl.hpp"

namespace velmorin::crypto {

inline constexpr std::size_t x25519KeySize = 32;
inline constexpr std::size_t x25519SharedSecretSize = 32;

using X25519SharedSecret = std::array<uint8_t, x25519SharedSecretSize>;

class X25519PublicKey {
public:
    // Throws invalidLength unless `raw` is 32 bytes. Every 32-byte string is a u-coordinate; keys of low
    // order are caught when the shared secret comes out all zero.
    explicit X25519PublicKey(ByteView raw);

    ByteView bytes() const { return raw_; }

    friend bool operator==(const X25519PublicKey& a, const X25519PublicKey& b) { return a.raw_ == b.raw_; }

private:
    friend class X25519PrivateKey;
    detail::SharedPkey key_;
    detail::CurveKeyBytes raw_{};
};

// The 32-byte scalar; OpenSSL holds it and wipes it when the last copy goes away.
class X25519PrivateKey {
public:
    // Throws invalidLength unless `raw` is 32 bytes. The scalar is clamped as RFC 7748 says.
    explicit X25519PrivateKey(ByteView raw);
    static X25519PrivateKey generate();

    const X25519PublicKey& publicKey() const { return publicKey_; }
    // Throws zeroSharedSecret when the peer's key has low order: the all-zero result would be a secret every
    // eavesdropper knows.
    X25519SharedSecret sharedSecret(const X25519PublicKey& peer) const;

private:
    detail::SharedPkey key_;
    X25519PublicKey publicKey_;
};

} // namespace velmorin::crypto
