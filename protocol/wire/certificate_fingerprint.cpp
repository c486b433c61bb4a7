/*
 * Hashes the certificate bytes and writes the digest as text, high nibble first.
 */
#include "protocol/wire/certificate_fingerprint.hpp"

#include "crypto/hash/digest.hpp"

namespace velmorin {

std::string CertificateFingerprint::sha256(std::span<const uint8_t> der) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto digest = crypto::sha256(der);
    std::string text;
    // Two digits per byte and a colon between neighbours: 32 * 3 - 1 = 95 characters.
    text.reserve(digest.size() * 3 - 1);
    for (const uint8_t byte : digest) {
        if (!text.empty()) {
            text += ':';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

} // namespace velmorin
