#pragma once
// The canonical Huffman codes of a deflate stream, for inflate.cpp alone.
#include "protocol/packages/zip/zip.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace velmorin::inflate_detail {

[[noreturn]] inline void damaged() {
    throw Zip::Problem(Zip::damaged);
}

constexpr int maxCodeBits = 15;
// Codes up to this length decode with one table look-up; longer or unassigned codes take the
// canonical bit-by-bit walk, so both paths accept and refuse exactly the same streams.
constexpr int fastBits = 10;

inline constexpr std::array<uint8_t, 256> reversedBytes = [] {
    std::array<uint8_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        for (int bit = 0; bit < 8; ++bit) {
            table[n] |= static_cast<uint8_t>(((n >> bit) & 1u) << (7 - bit));
        }
    }
    return table;
}();

// A code of `length` bits (at most 16) with its bit order reversed, as the stream stores it.
inline uint32_t reversedCode(uint32_t code, int length) {
    const uint32_t sixteen = uint32_t{reversedBytes[code & 0xFF]} << 8 | reversedBytes[(code >> 8) & 0xFF];
    return sixteen >> (16 - length);
}

// A canonical Huffman code built from code lengths (0 = symbol without a code).
class HuffmanCode {
public:
    explicit HuffmanCode(std::span<const uint8_t> lengths) {
        for (const uint8_t length : lengths) {
            ++counts_[length];
        }
        // Over-subscribed codes are refused; incomplete ones (and empty ones) are accepted and
        // fail only when an unassigned code turns up.
        int left = 1;
        for (int length = 1; length <= maxCodeBits; ++length) {
            left = 2 * left - counts_[length];
            if (left < 0) {
                damaged();
            }
        }
        std::array<uint16_t, maxCodeBits + 2> offset{};
        for (int length = 1; length <= maxCodeBits; ++length) {
            offset[length + 1] = static_cast<uint16_t>(offset[length] + counts_[length]);
        }
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] != 0) {
                symbols_[offset[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
            }
        }
        buildFastTable();
    }

    // Decodes one symbol from the code bits, most significant first, as RFC 1951 orders them.
    template <class NextBit> int decodeSlowly(NextBit nextBit) const {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= maxCodeBits; ++length) {
            code |= nextBit();
            const int count = counts_[length];
            if (code - count < first) {
                return symbols_[index + (code - first)];
            }
            index += count;
            first = (first + count) * 2;
            code *= 2;
        }
        damaged();
    }

    // The entry for the next stream bits: symbol << 4 | code length, or 0 when the code is longer
    // than the table reaches or unassigned.
    uint16_t fastEntry(uint64_t bits) const { return fast_[bits & fastMask_]; }

private:
    // The table reaches as far as the longest code, at most fastBits: a short code (the code-length
    // code, a small picture's distances) then costs a small table to build.
    void buildFastTable() {
        int longest = 1;
        for (int length = 1; length <= maxCodeBits; ++length) {
            if (counts_[length] != 0) {
                longest = length;
            }
        }
        const int reach = std::min(longest, fastBits);
        fastMask_ = (1u << reach) - 1;
        std::fill_n(fast_.begin(), fastMask_ + 1, uint16_t{0});
        int start = 0;
        int index = 0;
        for (int length = 1; length <= reach; ++length) {
            for (int k = 0; k < counts_[length]; ++k) {
                const uint32_t reversed = reversedCode(static_cast<uint32_t>(start + k), length);
                const auto entry = static_cast<uint16_t>(symbols_[index + k] << 4 | length);
                for (uint32_t slot = reversed; slot <= fastMask_; slot += 1u << length) {
                    fast_[slot] = entry;
                }
            }
            index += counts_[length];
            start = (start + counts_[length]) * 2;
        }
    }

    std::array<int, maxCodeBits + 1> counts_{};
    std::array<uint16_t, 288> symbols_{};
    uint32_t fastMask_ = 0;
    // Only the first fastMask_ + 1 entries are filled and read.
    std::array<uint16_t, 1u << fastBits> fast_;
};

} // namespace velmorin::inflate_detail
