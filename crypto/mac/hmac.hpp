#pragma once
// HMAC-SHA256 (RFC 2104). Keys may have any length, the empty key included.
#include "crypto/bytes.hpp"
#include "crypto/detail/openssl.hpp"

namespace velmorin::crypto {

inline constexpr std::size_t hmacSha256Size = 32;
using HmacSha256Tag = std::array<uint8_t, hmacSha256Size>;

// Incremental form for messages that arrive in pieces. After finish() the object starts a new message under
// the same key. The key is held only inside OpenSSL, which wipes it when the object goes away.
class HmacSha256 {
public:
    explicit HmacSha256(ByteView key);

    void update(ByteView data);
    HmacSha256Tag finish();

private:
    detail::MacCtxPtr context_;
};

HmacSha256Tag hmacSha256(ByteView key, ByteView message);
// Recomputes the tag and compares it in constant time; a tag of the wrong length is simply not valid.
bool hmacSha256Verify(ByteView key, ByteView message, ByteView tag);

} // namespace velmorin::crypto
