#pragma once
// The one error the encryption code throws. The case says what went wrong; callers catch encryption
// failures as a whole, so no code branches on a particular case.
#include <exception>
#include <string_view>

namespace velmorin {

enum class E2EError {
    // A key, seed or key material has the wrong length or does not parse.
    badKey,
    // A hybrid signature over a prekey or a session start does not verify.
    badSignature,
    // An envelope's bytes are malformed or too short.
    badEnvelope,
    // Authenticated decryption failed, or the input cannot be decrypted at all.
    cannotDecrypt,
    // There is no usable session for the message or the device.
    noSession,
    // A message would need more skipped keys than a session keeps.
    tooManySkipped,
    // A message body's franking commitment does not match its payload.
    badCommitment,
    // An envelope names a prekey this device does not hold.
    unknownPrekey,
};

std::string_view describe(E2EError error);

class E2EFailure : public std::exception {
public:
    explicit E2EFailure(E2EError error) : error_(error) {}
    E2EError error() const noexcept { return error_; }
    const char* what() const noexcept override;

private:
    E2EError error_;
};

[[noreturn]] inline void fail(E2EError error) {
    throw E2EFailure(error);
}

} // namespace velmorin
