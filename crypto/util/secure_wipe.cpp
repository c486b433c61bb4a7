/*
 * Passes non-empty spans to OpenSSL's OPENSSL_cleanse; empty ones, whose pointer may be null, are
 * skipped.
 */
#include "crypto/util/secure_wipe.hpp"

#include <openssl/crypto.h>

namespace velmorin::crypto {

void secureWipe(std::span<uint8_t> secret) noexcept {
    if (!secret.empty()) {
        OPENSSL_cleanse(secret.data(), secret.size());
    }
}

} // namespace velmorin::crypto
