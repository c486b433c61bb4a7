#pragma once
// Owning handles for OpenSSL objects and the check that turns a failed call into a CryptoError. Internal to
// the crypto module.
#include "crypto/bytes.hpp"
#include "crypto/crypto_error.hpp"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace velmorin::crypto::detail {

template <auto Free> struct Deleter {
    template <typename T> void operator()(T* object) const noexcept { Free(object); }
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
template <typename T> T* checkNotNull(T* pointer) {
    check(pointer != nullptr ? 1 : 0);
    return pointer;
}
[[noreturn]] void fail(CryptoErrorKind kind);

// OpenSSL treats a null buffer as "no value" in places where an empty one is meant; this gives empty views a
// valid address.
const uint8_t* dataOrEmpty(ByteView bytes);

// OpenSSL keys are immutable once made, so copies of our key objects share one. OpenSSL wipes the key
// material when the last owner frees it.
using SharedPkey = std::shared_ptr<const EVP_PKEY>;

// Ed25519 and X25519 keys, private and public, are 32 raw bytes.
inline constexpr std::size_t curveKeySize = 32;
using CurveKeyBytes = std::array<uint8_t, curveKeySize>;

// Makes a key of `type` (EVP_PKEY_ED25519, EVP_PKEY_X25519) from raw bytes: invalidLength unless 32 bytes,
// invalidKey when OpenSSL refuses them.
SharedPkey rawPrivateKey(int type, ByteView raw);
SharedPkey rawPublicKey(int type, ByteView raw);
CurveKeyBytes rawPublicBytes(const SharedPkey& key);
// OpenSSL's operations take a non-const key even where they only read it.
inline EVP_PKEY* mutableKey(const SharedPkey& key) {
    return const_cast<EVP_PKEY*>(key.get());
}

// Throws invalidLength unless `bytes` has exactly `length` bytes.
void requireLength(ByteView bytes, std::size_t length);

} // namespace velmorin::crypto::detail
