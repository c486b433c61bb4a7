#include "crypto/mac/hmac.hpp"

#include "crypto/util/constant_time.hpp"

#include <openssl/core_names.h>

namespace velmorin::crypto {
namespace {

EVP_MAC* hmacAlgorithm() {
    // Fetched once and kept for the life of the process; fetching is costly and the object is read-only.
    static EVP_MAC* const algorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return detail::checkNotNull(algorithm);
}

} // namespace

HmacSha256::HmacSha256(ByteView key) : context_(detail::checkNotNull(EVP_MAC_CTX_new(hmacAlgorithm()))) {
    static char digestName[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // A null key would mean "keep the previous key", so the empty key needs a real address.
    detail::check(EVP_MAC_init(context_.get(), detail::dataOrEmpty(key), key.size(), parameters));
}

void HmacSha256::update(ByteView data) {
    if (!data.empty()) {
        detail::check(EVP_MAC_update(context_.get(), data.data(), data.size()));
    }
}

HmacSha256Tag HmacSha256::finish() {
    HmacSha256Tag tag{};
    std::size_t length = 0;
    detail::check(EVP_MAC_final(context_.get(), tag.data(), &length, tag.size()));
    detail::check(length == tag.size() ? 1 : 0);
    detail::check(EVP_MAC_init(context_.get(), nullptr, 0, nullptr));
    return tag;
}

HmacSha256Tag hmacSha256(ByteView key, ByteView message) {
    HmacSha256 mac(key);
    mac.update(message);
    return mac.finish();
}

bool hmacSha256Verify(ByteView key, ByteView message, ByteView tag) {
    return constantTimeEqual(hmacSha256(key, message), tag);
}

} // namespace velmorin::crypto
