#pragma once
// The length check every post-quantum entry point makes before it reads its inputs.
#include "crypto/bytes.hpp"
#include "crypto/crypto_error.hpp"

namespace velmorin::crypto::lattice {

inline void requireLength(ByteView bytes, std::size_t expected) {
    if (bytes.size() != expected) {
        throw CryptoError(CryptoErrorKind::invalidLength);
    }
}

} // namespace velmorin::crypto::lattice
