#pragma once
// Owning handles for OpenSSL objects and the check that turns a failed call into a CryptoError. Internal to
// the crypto module.
#include "crypto/bytes.hpp"
#include "crypto/crypto_error.hpp"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace velmorin::crypto::detail {

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* object) const noexcept {
        Free(object);
    }
};

using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX_free>>;
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, Deleter<EVP_MAC_CTX_free>>;
using KdfCtxPtr = std::unique_ptr<EVP_KDF_CTX, Deleter<EVP_KDF_CTX_free>>;

// Throws `kind` (libraryFailure by default) unless an OpenSSL call returned 1. The library's error queue is
// cleared so that a stale entry never shows up in an unrelated later call.
void check(int result, CryptoErrorKind kind = CryptoErrorKind::libraryFailure);
// Throws libraryFailure for a null allocation result, otherwise returns it.
template <typename T>
T* checkNotNull(T* pointer) {
    check(pointer != nullptr ? 1 : 0);
    return pointer;
}
[[noreturn]] void fail(CryptoErrorKind kind);

// OpenSSL treats a null buffer as "no value" in places where an empty one is meant; this gives empty views a
// valid address.
const uint8_t* dataOrEmpty(ByteView bytes);

// A shared copy of a key handle: OpenSSL keys are immutable once made, so copies share one reference-counted key.
PkeyPtr shareKey(EVP_PKEY* key);

} // namespace velmorin::crypto::detail
