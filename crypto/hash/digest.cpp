/*
 * Hashes a whole buffer with a single OpenSSL call; the public functions only pair an algorithm
 * with its digest size.
 */
#include "crypto/hash/digest.hpp"

#include "crypto/detail/openssl.hpp"

namespace velmorin::crypto {
namespace {

// N must be the algorithm's digest size, because EVP_Digest fills out before the length is
// compared.
template <std::size_t N> std::array<uint8_t, N> digest(const EVP_MD* md, ByteView data) {
    std::array<uint8_t, N> out{};
    unsigned int length = 0;
    detail::check(EVP_Digest(detail::dataOrEmpty(data), data.size(), out.data(), &length, md, nullptr));
    detail::check(length == N ? 1 : 0);
    return out;
}

} // namespace

std::array<uint8_t, 32> sha256(ByteView data) {
    return digest<32>(EVP_sha256(), data);
}
std::array<uint8_t, 16> md5(ByteView data) {
    return digest<16>(EVP_md5(), data);
}

} // namespace velmorin::crypto
