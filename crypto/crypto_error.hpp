#pragma once
// The one error the classical primitives throw. Callers catch it and map it onto their own errors; the kind
// tells a forged or damaged message apart from a caller's mistake.
#include <stdexcept>
#include <string_view>

namespace velmorin::crypto {

enum class CryptoErrorKind {
    // A key, nonce, tag or requested output has a length the algorithm does not allow.
    invalidLength,
    // Key bytes of the right length that the library refuses.
    invalidKey,
    // Authenticated decryption found that the ciphertext, tag, nonce or associated data was altered.
    authenticationFailed,
    // A Diffie-Hellman exchange with a low-order public key produced the all-zero secret.
    zeroSharedSecret,
    // The library failed for a reason that is no fault of the input.
    libraryFailure,
};

std::string_view describe(CryptoErrorKind kind);

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(CryptoErrorKind kind);
    CryptoErrorKind kind() const noexcept { return kind_; }

private:
    CryptoErrorKind kind_;
};

} // namespace velmorin::crypto
