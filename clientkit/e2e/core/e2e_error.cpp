/*
 * Gives each error case a short text, which the exception returns from `what`.
 */
#include "clientkit/e2e/core/e2e_error.hpp"

namespace velmorin {

std::string_view describe(E2EError error) {
    switch (error) {
    case E2EError::badKey:
        return "bad key";
    case E2EError::badSignature:
        return "bad signature";
    case E2EError::badEnvelope:
        return "bad envelope";
    case E2EError::cannotDecrypt:
        return "cannot decrypt";
    case E2EError::noSession:
        return "no session";
    case E2EError::tooManySkipped:
        return "too many skipped messages";
    case E2EError::badCommitment:
        return "bad commitment";
    case E2EError::unknownPrekey:
        return "unknown prekey";
    }
    // Reached only by a value outside the listed cases.
    return "encryption error";
}

const char* E2EFailure::what() const noexcept {
    // The view's data ends in a zero byte because `describe` returns whole string literals; a
    // shortened view would not.
    return describe(error_).data();
}

} // namespace velmorin
