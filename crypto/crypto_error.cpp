/*
 * Turns an error kind into a fixed English sentence, which the exception's constructor copies into
 * the runtime_error message while keeping the kind itself for callers to branch on.
 */
#include "crypto/crypto_error.hpp"

#include <string>

namespace velmorin::crypto {

std::string_view describe(CryptoErrorKind kind) {
    switch (kind) {
    case CryptoErrorKind::invalidLength:
        return "a cryptographic input has the wrong length";
    case CryptoErrorKind::invalidKey:
        return "a cryptographic key is not usable";
    case CryptoErrorKind::authenticationFailed:
        return "the data failed authentication";
    case CryptoErrorKind::zeroSharedSecret:
        return "the key exchange produced no secret";
    case CryptoErrorKind::libraryFailure:
        return "the cryptographic library failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "unknown cryptographic error";
}

CryptoError::CryptoError(CryptoErrorKind kind)
    : std::runtime_error(std::string(describe(kind))), kind_(kind) {}

} // namespace velmorin::crypto
