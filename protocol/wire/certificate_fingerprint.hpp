#pragma once
// The fingerprint a server certificate is shown and pinned by.
#include <cstdint>
#include <span>
#include <string>

namespace velmorin {

struct CertificateFingerprint {
    // SHA-256 of the certificate's DER bytes as 32 upper-case hexadecimal pairs joined by ":".
    // Pinned fingerprints compare as exact texts, so the case matters.
    static std::string sha256(std::span<const uint8_t> der);
};

} // namespace velmorin
