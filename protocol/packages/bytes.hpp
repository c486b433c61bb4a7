#pragma once
// Byte strings as the package readers pass them around.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmorin {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView bytesOf(std::string_view text) {
    return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace velmorin
