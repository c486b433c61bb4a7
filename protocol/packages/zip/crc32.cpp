#include "protocol/packages/zip/crc32.hpp"

#include <array>

namespace velmorin {
namespace {

const std::array<uint32_t, 256>& crcTable() {
    // Built once; function-local statics are initialised exactly once even under concurrent use.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

uint32_t CRC32::of(ByteView data) {
    const auto& table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t byte : data) {
        crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
    }
    return crc ^ 0xFFFFFFFFu;
}

} // namespace velmorin
