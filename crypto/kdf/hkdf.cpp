/*
 * Derives keys with OpenSSL's HKDF over SHA-256. The public functions check lengths, size the
 * output buffer and choose a mode; a single helper turns their inputs into an OpenSSL parameter
 * list and runs the derivation.
 */
#include "crypto/kdf/hkdf.hpp"

#include "crypto/detail/openssl.hpp"

#include <openssl/core_names.h>
#include <openssl/kdf.h>

#include <vector>

namespace velmorin::crypto {
namespace {

// In the two extracting modes key is the input secret; in expand-only mode it is the pseudorandom
// key.
struct HkdfParameters {
    int mode;
    ByteView key;
    ByteView salt;
    ByteView info;
};

// The parameter stores only the address, so the bytes must outlive the derive call. The const_cast
// is for the signature; OpenSSL only reads them.
OSSL_PARAM octets(const char* name, ByteView bytes) {
    return OSSL_PARAM_construct_octet_string(name, const_cast<uint8_t*>(detail::dataOrEmpty(bytes)),
                                             bytes.size());
}

void derive(const HkdfParameters& input, std::span<uint8_t> out) {
    // Fetched once, on first use, and kept for the life of the process. A failed fetch is kept
    // too, so every later call throws libraryFailure.
    static EVP_KDF* const algorithm = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    detail::KdfCtxPtr context(detail::checkNotNull(EVP_KDF_CTX_new(detail::checkNotNull(algorithm))));
    static char digestName[] = "SHA256";
    // The parameter list points at this local, which therefore has to live until the derivation is
    // done.
    int mode = input.mode;
    std::vector<OSSL_PARAM> parameters{
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        octets(OSSL_KDF_PARAM_KEY, input.key),
    };
    // Leaving the salt out gives the RFC's default of zero bytes; leaving info out gives empty info.
    if (!input.salt.empty()) {
        parameters.push_back(octets(OSSL_KDF_PARAM_SALT, input.salt));
    }
    if (!input.info.empty()) {
        parameters.push_back(octets(OSSL_KDF_PARAM_INFO, input.info));
    }
    // OpenSSL walks the array up to this end marker, so it must come last.
    parameters.push_back(OSSL_PARAM_construct_end());
    detail::check(EVP_KDF_derive(context.get(), out.data(), out.size(), parameters.data()));
}

void checkOutputLength(std::size_t length) {
    if (length == 0 || length > hkdfSha256MaximumLength) {
        detail::fail(CryptoErrorKind::invalidLength);
    }
}

} // namespace

Bytes hkdfSha256(const HkdfInput& input, std::size_t length) {
    checkOutputLength(length);
    Bytes out(length);
    derive({EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND, input.secret, input.salt, input.info}, out);
    return out;
}

std::array<uint8_t, hkdfSha256PseudorandomKeySize> hkdfSha256Extract(ByteView salt, ByteView secret) {
    std::array<uint8_t, hkdfSha256PseudorandomKeySize> out{};
    // Extract-only yields exactly one SHA-256 output, which is the size of out, so no length check
    // is needed.
    derive({EVP_KDF_HKDF_MODE_EXTRACT_ONLY, secret, salt, {}}, out);
    return out;
}

Bytes hkdfSha256Expand(ByteView pseudorandomKey, ByteView info, std::size_t length) {
    checkOutputLength(length);
    if (pseudorandomKey.size() < hkdfSha256PseudorandomKeySize) {
        detail::fail(CryptoErrorKind::invalidLength);
    }
    Bytes out(length);
    derive({EVP_KDF_HKDF_MODE_EXPAND_ONLY, pseudorandomKey, {}, info}, out);
    return out;
}

} // namespace velmorin::crypto
