/*
 * Erases a buffer with OPENSSL_cleanse, which the optimiser does not drop as a dead store.
 */
#include "crypto/pq/secret_bytes.hpp"

#include <openssl/crypto.h>

namespace velmorin::crypto {

void wipe(std::span<uint8_t> bytes) {
    if (!bytes.empty()) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }
}

} // namespace velmorin::crypto
