/*
 * Computes the CRC-32 of a block of bytes, by folding where the machine allows it and by lookup
 * tables otherwise. Both paths take and return the raw state, so the inversions before and after
 * belong to CRC32::of alone.
 */
#include "protocol/packages/zip/crc32.hpp"

#include "protocol/packages/zip/crc32_paths.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace velmorin {
namespace {

constexpr uint32_t reflectedPolynomial = 0xEDB88320u;

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table k advances a byte through k further zero bytes, so eight bytes are taken in one step.
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        // Eight one-bit steps per byte value: 128 shifts down to 1 in seven, and the eighth leaves
        // 0xEDB88320.
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? reflectedPolynomial ^ (c >> 1) : c >> 1;
        }
        t[0][n] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k) {
        for (uint32_t n = 0; n < 256; ++n) {
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        }
    }
    return t;
}

constexpr CrcTables crcTables = makeCrcTables();

uint64_t littleEndian64(const uint8_t* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

} // namespace

namespace crc32_paths {

uint32_t updateWithTables(uint32_t state, ByteView data) {
    const uint8_t* p = data.data();
    std::size_t left = data.size();
    for (; left >= 8; left -= 8, p += 8) {
        // The state mixes into the first four bytes. The first byte has seven more after it, hence
        // table 7; the last uses table 0.
        const uint64_t word = littleEndian64(p) ^ state;
        state = crcTables[7][word & 0xFF] ^ crcTables[6][(word >> 8) & 0xFF] ^
                crcTables[5][(word >> 16) & 0xFF] ^ crcTables[4][(word >> 24) & 0xFF] ^
                crcTables[3][(word >> 32) & 0xFF] ^ crcTables[2][(word >> 40) & 0xFF] ^
                crcTables[1][(word >> 48) & 0xFF] ^ crcTables[0][word >> 56];
    }
    // Takes the remaining zero to seven bytes singly.
    for (; left > 0; --left, ++p) {
        state = (state >> 8) ^ crcTables[0][(state ^ *p) & 0xFF];
    }
    return state;
}

} // namespace crc32_paths

uint32_t CRC32::of(ByteView data) {
    static const bool folding = crc32_paths::canFold();
    const uint32_t state = folding ? crc32_paths::updateByFolding(0xFFFFFFFFu, data)
                                   : crc32_paths::updateWithTables(0xFFFFFFFFu, data);
    // Empty data leaves the state at 0xFFFFFFFF, so its CRC is 0.
    return state ^ 0xFFFFFFFFu;
}

} // namespace velmorin
