/*
 * Compares views of equal length with OpenSSL's CRYPTO_memcmp; empty views, whose pointers may be
 * null, skip that call.
 */
#include "crypto/util/constant_time.hpp"

#include <openssl/crypto.h>

namespace velmorin::crypto {

bool constantTimeEqual(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace velmorin::crypto
