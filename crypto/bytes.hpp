#ifndef VELMORIN_CRYPTO_BYTES_HPP
#define VELMORIN_CRYPTO_BYTES_HPP
// Byte strings as the cryptography passes them around.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmorin::crypto {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView asBytes(std::string_view text) {
    return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace velmorin::crypto

#endif // VELMORIN_CRYPTO_BYTES_HPP
