#include "protocol/packages/zip/inflate.hpp"

#include "protocol/packages/zip/zip.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace velmorin {
namespace {

[[noreturn]] void damaged() {
    throw Zip::Problem(Zip::damaged);
}

constexpr int maxCodeBits = 15;
// Codes up to this length decode with one table look-up; longer or unassigned codes take the
// canonical bit-by-bit walk, so both paths accept and refuse exactly the same streams.
constexpr int fastBits = 10;
constexpr uint32_t fastMask = (1u << fastBits) - 1;

// A canonical Huffman code built from code lengths (0 = symbol without a code).
class Huffman {
public:
    explicit Huffman(std::span<const uint8_t> lengths) {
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

    // The entry for the next fastBits stream bits: symbol << 4 | code length, or 0 when the code
    // is longer or unassigned.
    uint16_t fastEntry(uint32_t bits) const { return fast_[bits & fastMask]; }

private:
    void buildFastTable() {
        int start = 0;
        int index = 0;
        for (int length = 1; length <= fastBits; ++length) {
            for (int k = 0; k < counts_[length]; ++k) {
                const uint32_t code = static_cast<uint32_t>(start + k);
                uint32_t reversed = 0;
                for (int bit = 0; bit < length; ++bit) {
                    reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
                }
                const auto entry = static_cast<uint16_t>(symbols_[index + k] << 4 | length);
                for (uint32_t slot = reversed; slot <= fastMask; slot += 1u << length) {
                    fast_[slot] = entry;
                }
            }
            index += counts_[length];
            start = (start + counts_[length]) * 2;
        }
    }

    std::array<int, maxCodeBits + 1> counts_{};
    std::array<uint16_t, 288> symbols_{};
    std::array<uint16_t, 1u << fastBits> fast_{};
};

// Bits are taken least significant first. The buffer is refilled a few bytes ahead; stored blocks
// hand back the whole bytes it holds before reading their aligned data.
class Reader {
public:
    explicit Reader(ByteView input) : input_(input) {}

    uint32_t bits(int n) {
        if (count_ < n) {
            refill();
            if (count_ < n) {
                damaged();
            }
        }
        const auto value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
        buffer_ >>= n;
        count_ -= n;
        return value;
    }

    int decode(const Huffman& table) {
        if (count_ < fastBits) {
            refill();
        }
        // Bits past the end of the input read as zero, so an entry only counts if all its bits exist.
        const uint16_t entry = table.fastEntry(static_cast<uint32_t>(buffer_));
        const int length = entry & 15;
        if (entry != 0 && length <= count_) {
            buffer_ >>= length;
            count_ -= length;
            return entry >> 4;
        }
        return table.decodeSlowly([this] { return static_cast<int>(bits(1)); });
    }

    // Moves to the next byte boundary and returns the input position there.
    std::size_t alignToByte() {
        const int whole = count_ / 8;
        position_ -= static_cast<std::size_t>(whole);
        buffer_ = 0;
        count_ = 0;
        return position_;
    }

    void skipTo(std::size_t position) { position_ = position; }
    ByteView input() const { return input_; }

private:
    void refill() {
        while (count_ <= 56 && position_ < input_.size()) {
            buffer_ |= uint64_t{input_[position_++]} << count_;
            count_ += 8;
        }
    }

    ByteView input_;
    std::size_t position_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

constexpr std::array<uint16_t, 29> lengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> distanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Tables {
    Huffman literals;
    Huffman distances;
};

const Tables& fixedTables() {
    static const Tables tables = [] {
        std::array<uint8_t, 288> literal{};
        for (std::size_t symbol = 0; symbol < literal.size(); ++symbol) {
            literal[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        }
        std::array<uint8_t, 30> distance{};
        distance.fill(5);
        return Tables{Huffman(literal), Huffman(distance)};
    }();
    return tables;
}

Tables dynamicTables(Reader& reader) {
    const int literalCount = static_cast<int>(reader.bits(5)) + 257;
    const int distanceCount = static_cast<int>(reader.bits(5)) + 1;
    const int codeLengthCount = static_cast<int>(reader.bits(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) {
        damaged();
    }
    static constexpr std::array<uint8_t, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};
    std::array<uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i) {
        codeLengthLengths[order[i]] = static_cast<uint8_t>(reader.bits(3));
    }
    const Huffman codeLengths(codeLengthLengths);

    const int total = literalCount + distanceCount;
    std::array<uint8_t, 286 + 30> lengths{};
    int known = 0;
    while (known < total) {
        const int symbol = reader.decode(codeLengths);
        if (symbol < 16) {
            lengths[known++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (known == 0) {
                damaged();
            }
            value = lengths[known - 1];
            repeat = 3 + static_cast<int>(reader.bits(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(reader.bits(3));
        } else {
            repeat = 11 + static_cast<int>(reader.bits(7));
        }
        if (known + repeat > total) {
            damaged();
        }
        for (int i = 0; i < repeat; ++i) {
            lengths[known++] = value;
        }
    }
    if (lengths[256] == 0) {
        damaged();
    }
    const std::span<const uint8_t> all(lengths.data(), static_cast<std::size_t>(total));
    return Tables{Huffman(all.first(static_cast<std::size_t>(literalCount))),
                  Huffman(all.subspan(static_cast<std::size_t>(literalCount)))};
}

class Output {
public:
    explicit Output(int64_t limit) : bytes_(limit > 0 ? static_cast<std::size_t>(limit) : 0) {}

    void stored(ByteView data) {
        if (data.size() > room()) {
            damaged();
        }
        if (data.empty()) {
            return;
        }
        std::memcpy(bytes_.data() + size_, data.data(), data.size());
        size_ += data.size();
    }

    void literal(uint8_t byte) {
        if (size_ == bytes_.size()) {
            damaged();
        }
        bytes_[size_++] = byte;
    }

    void match(std::size_t length, std::size_t distance) {
        if (distance > size_ || length > room()) {
            damaged();
        }
        uint8_t* to = bytes_.data() + size_;
        const uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            // The match overlaps the bytes it produces: copy forwards one byte at a time.
            for (std::size_t i = 0; i < length; ++i) {
                to[i] = from[i];
            }
        }
        size_ += length;
    }

    Bytes finish() && {
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    std::size_t room() const { return bytes_.size() - size_; }

    Bytes bytes_;
    std::size_t size_ = 0;
};

void storedBlock(Reader& reader, Output& out) {
    const std::size_t at = reader.alignToByte();
    const ByteView input = reader.input();
    if (input.size() - at < 4) {
        damaged();
    }
    const auto length = static_cast<uint16_t>(input[at] | input[at + 1] << 8);
    const auto complement = static_cast<uint16_t>(input[at + 2] | input[at + 3] << 8);
    if (length != static_cast<uint16_t>(~complement)) {
        damaged();
    }
    if (input.size() - at - 4 < length) {
        damaged();
    }
    out.stored(input.subspan(at + 4, length));
    reader.skipTo(at + 4 + length);
}

void huffmanBlock(Reader& reader, Output& out, const Tables& tables) {
    for (;;) {
        const int symbol = reader.decode(tables.literals);
        if (symbol < 256) {
            out.literal(static_cast<uint8_t>(symbol));
        } else if (symbol == 256) {
            return;
        } else if (symbol <= 285) {
            const auto code = static_cast<std::size_t>(symbol - 257);
            const std::size_t length = lengthBase[code] + reader.bits(lengthExtra[code]);
            const int distanceSymbol = reader.decode(tables.distances);
            if (distanceSymbol > 29) {
                damaged();
            }
            const auto d = static_cast<std::size_t>(distanceSymbol);
            out.match(length, distanceBase[d] + reader.bits(distanceExtra[d]));
        } else {
            damaged();
        }
    }
}

} // namespace

Bytes Inflate::run(ByteView deflated, int64_t limit) {
    Reader reader(deflated);
    Output out(limit);
    bool final = false;
    while (!final) {
        final = reader.bits(1) == 1;
        switch (reader.bits(2)) {
        case 0:
            storedBlock(reader, out);
            break;
        case 1:
            huffmanBlock(reader, out, fixedTables());
            break;
        case 2:
            huffmanBlock(reader, out, dynamicTables(reader));
            break;
        default:
            damaged();
        }
    }
    return std::move(out).finish();
}

} // namespace velmorin
