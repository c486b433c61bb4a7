#include "crypto/detail/openssl.hpp"

#include <openssl/err.h>

namespace velmorin::crypto::detail {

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

PkeyPtr shareKey(EVP_PKEY* key) {
    check(EVP_PKEY_up_ref(key));
    return PkeyPtr(key);
}

} // namespace velmorin::crypto::detail
