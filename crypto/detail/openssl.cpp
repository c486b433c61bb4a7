#include "crypto/detail/openssl.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>

namespace velmorin::crypto::detail {
namespace {

// OpenSSL loads its configuration at its first use, on whichever thread that is, and keeps what the
// loading left in that thread's state until the thread ends. Loading it as the program starts keeps that
// on the main thread instead of on a pool thread that hashes a package.
[[maybe_unused]] const bool configured = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;

} // namespace

void fail(CryptoErrorKind kind) {
    ERR_clear_error();
    throw CryptoError(kind);
}

void check(int result, CryptoErrorKind kind) {
    if (result != 1) {
        fail(kind);
    }
}

const uint8_t* dataOrEmpty(ByteView bytes) {
    static const uint8_t empty = 0;
    return bytes.empty() ? &empty : bytes.data();
}

void requireLength(ByteView bytes, std::size_t length) {
    if (bytes.size() != length) {
        fail(CryptoErrorKind::invalidLength);
    }
}

namespace {

SharedPkey share(EVP_PKEY* key) {
    if (key == nullptr) {
        fail(CryptoErrorKind::invalidKey);
    }
    return SharedPkey(key, [](const EVP_PKEY* owned) { EVP_PKEY_free(const_cast<EVP_PKEY*>(owned)); });
}

} // namespace

SharedPkey rawPrivateKey(int type, ByteView raw) {
    requireLength(raw, curveKeySize);
    return share(EVP_PKEY_new_raw_private_key(type, nullptr, raw.data(), raw.size()));
}

SharedPkey rawPublicKey(int type, ByteView raw) {
    requireLength(raw, curveKeySize);
    return share(EVP_PKEY_new_raw_public_key(type, nullptr, raw.data(), raw.size()));
}

CurveKeyBytes rawPublicBytes(const SharedPkey& key) {
    CurveKeyBytes out{};
    std::size_t length = out.size();
    check(EVP_PKEY_get_raw_public_key(key.get(), out.data(), &length));
    check(length == out.size() ? 1 : 0);
    return out;
}

} // namespace velmorin::crypto::detail
