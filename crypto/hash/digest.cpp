#include "crypto/hash/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmorin::crypto {
namespace {

template <std::size_t N>
std::array<uint8_t, N> digest(const EVP_MD* md, ByteView data) {
    std::array<uint8_t, N> out{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1 || length != N) {
        throw std::runtime_error("digest failed");
    }
    return out;
}

} // namespace

std::array<uint8_t, 32> sha256(ByteView data) { return digest<32>(EVP_sha256(), data); }
std::array<uint8_t, 16> md5(ByteView data) { return digest<16>(EVP_md5(), data); }

} // namespace velmorin::crypto
