#include "protocol/packages/zip/inflate.hpp"

#include "protocol/packages/zip/huffman_code.hpp"
#include "protocol/packages/zip/zip.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace velmorin {
namespace {

using inflate_detail::damaged;
using inflate_detail::maxCodeBits;
using Huffman = inflate_detail::HuffmanCode;

// The bits not yet used: `count` of them at the bottom of `buffer`, taken least significant first,
// and the input position after the last byte they came from.
struct BitState {
    uint64_t buffer = 0;
    int count = 0;
    std::size_t position = 0;

    // Tops the buffer up to at least 56 bits while the input lasts. Eight bytes are loaded at once
    // where they exist; bits above `count` then already hold the next input bits, which a later
    // load puts in the same places, so they never disagree.
    void refill(ByteView input) {
        if (count <= 56 && input.size() - position >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, input.data() + position, sizeof word);
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap64(word);
            }
            buffer |= word << count;
            position += static_cast<std::size_t>((63 - count) >> 3);
            count |= 56;
            return;
        }
        while (count <= 56 && position < input.size()) {
            buffer |= uint64_t{input[position++]} << count;
            count += 8;
        }
    }

    // The next n bits as a number; the caller has made sure they are buffered.
    uint32_t take(int n) {
        const auto value = static_cast<uint32_t>(buffer & ((uint64_t{1} << n) - 1));
        buffer >>= n;
        count -= n;
        return value;
    }
};

struct WalkedCode {
    int symbol;
    int length;
};

// A code longer than the table reaches (or unassigned), walked over the `count` bits buffered.
// Takes the bits by value so the callers' state can stay in registers.
WalkedCode walkCode(const Huffman& table, uint64_t buffer, int count) {
    int used = 0;
    const int symbol = table.decodeSlowly([&] {
        if (used == count) {
            damaged();
        }
        return static_cast<int>((buffer >> used++) & 1);
    });
    return {symbol, used};
}

// The next symbol by the long walk; the caller has taken what the table could decode.
int decodeLong(const Huffman& table, BitState& bits) {
    const WalkedCode walked = walkCode(table, bits.buffer, bits.count);
    bits.take(walked.length);
    return walked.symbol;
}

// Reads the stream; stored blocks hand back the whole bytes the buffer holds before reading their
// aligned data.
class Reader {
public:
    explicit Reader(ByteView input) : input_(input) {}

    uint32_t bits(int n) {
        if (state_.count < n) {
            state_.refill(input_);
            if (state_.count < n) {
                damaged();
            }
        }
        return state_.take(n);
    }

    int decode(const Huffman& table) {
        if (state_.count < maxCodeBits) {
            state_.refill(input_);
        }
        // Bits past the end of the input read as zero, so an entry only counts if all its bits exist.
        const uint16_t entry = table.fastEntry(state_.buffer);
        const int length = entry & 15;
        if (entry != 0 && length <= state_.count) {
            state_.take(length);
            return entry >> 4;
        }
        // After the refill above, running out of buffered bits means the input has ended.
        return decodeLong(table, state_);
    }

    // Moves to the next byte boundary and returns the input position there.
    std::size_t alignToByte() {
        state_.position -= static_cast<std::size_t>(state_.count / 8);
        state_.buffer = 0;
        state_.count = 0;
        return state_.position;
    }

    void skipTo(std::size_t position) { state_.position = position; }
    ByteView input() const { return input_; }

    // For the quick loop, which keeps the state in registers and hands it back.
    BitState state() const { return state_; }
    void restore(const BitState& state) { state_ = state; }

private:
    ByteView input_;
    BitState state_;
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
constexpr std::size_t longestMatch = 258;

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

// Words are copied eight bytes at a time, so the output keeps this much room past its limit.
constexpr std::size_t outputSlack = 8;

// Copies a match whose distance reaches no further back than the start of the output and whose
// length fits its room.
void copyMatch(uint8_t* to, std::size_t length, std::size_t distance) {
    const uint8_t* from = to - distance;
    if (distance >= outputSlack) {
        // Each word is read from bytes already written, however the match overlaps them.
        for (std::size_t i = 0; i < length; i += outputSlack) {
            std::memcpy(to + i, from + i, outputSlack);
        }
    } else if (distance == 1) {
        std::memset(to, *from, length);
    } else {
        // A short repeating pattern: forwards one byte at a time.
        for (std::size_t i = 0; i < length; ++i) {
            to[i] = from[i];
        }
    }
}

// Bytes are written into a buffer with a few bytes of slack past the limit, so a match can be
// copied in whole words; finish() cuts the buffer to what was produced.
class Output {
public:
    explicit Output(int64_t limit)
        : limit_(limit > 0 ? static_cast<std::size_t>(limit) : 0), bytes_(limit_ + outputSlack) {}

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
        if (size_ == limit_) {
            damaged();
        }
        bytes_[size_++] = byte;
    }

    void match(std::size_t length, std::size_t distance) {
        if (distance > size_ || length > room()) {
            damaged();
        }
        copyMatch(bytes_.data() + size_, length, distance);
        size_ += length;
    }

    std::size_t room() const { return limit_ - size_; }
    std::size_t size() const { return size_; }
    uint8_t* data() { return bytes_.data(); }
    // For the quick loop, which writes through data() and then says how far it got.
    void setSize(std::size_t size) { size_ = size; }

    Bytes finish() && {
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    std::size_t limit_;
    Bytes bytes_;
    std::size_t size_ = 0;
};

// The common case of a Huffman block, with the bit state in registers: while eight input bytes
// remain for a refill and the output has room for the longest match, a refill covers a few
// symbols and no step needs a check of its own. Returns true at the end of the block. It stops
// before a symbol without meaning or a distance before the start and leaves that to the careful
// path, which then refuses it exactly as it would have anyway.
bool decodeQuickly(Reader& reader, Output& out, const Tables& tables) {
    // A code takes at most 15 bits; after a length code, the length's extra bits (5), the distance
    // code and its extra bits (13) take at most 33 more.
    constexpr int codeBits = 15;
    constexpr int restOfMatchBits = 33;
    const ByteView input = reader.input();
    BitState bits = reader.state();
    uint8_t* const bytes = out.data();
    std::size_t size = out.size();
    const std::size_t lastStart = size + out.room() - std::min(out.room(), longestMatch);
    bool blockEnded = false;
    if (out.room() < longestMatch) {
        return false;
    }
    while (size <= lastStart && input.size() - bits.position >= 8) {
        bits.refill(input); // at least 56 bits now, enough for three literals
        // The state before the code of the symbol that ends the run of literals, for going back.
        BitState before = bits;
        int symbol = 0;
        do {
            const uint16_t entry = tables.literals.fastEntry(bits.buffer);
            if (entry < 256 << 4 && entry != 0) {
                bits.take(entry & 15);
                bytes[size++] = static_cast<uint8_t>(entry >> 4);
                continue;
            }
            before = bits;
            if (entry != 0) {
                bits.take(entry & 15);
                symbol = entry >> 4;
                break;
            }
            const WalkedCode walked = walkCode(tables.literals, bits.buffer, bits.count);
            bits.take(walked.length);
            if (walked.symbol < 256) {
                bytes[size++] = static_cast<uint8_t>(walked.symbol);
                continue;
            }
            symbol = walked.symbol;
            break;
        } while (bits.count >= codeBits && size <= lastStart);
        if (symbol == 0) {
            continue; // only literals so far
        }
        if (symbol == 256) {
            blockEnded = true;
            break;
        }
        const auto code = static_cast<std::size_t>(symbol - 257);
        if (bits.count < restOfMatchBits) {
            bits.refill(input);
        }
        if (code >= lengthBase.size() || bits.count < restOfMatchBits) {
            bits = before;
            break;
        }
        const std::size_t length = lengthBase[code] + bits.take(lengthExtra[code]);
        const uint16_t distanceEntry = tables.distances.fastEntry(bits.buffer);
        std::size_t distanceSymbol = 0;
        if (distanceEntry != 0) {
            bits.take(distanceEntry & 15);
            distanceSymbol = distanceEntry >> 4;
        } else {
            const WalkedCode walked = walkCode(tables.distances, bits.buffer, bits.count);
            bits.take(walked.length);
            distanceSymbol = static_cast<std::size_t>(walked.symbol);
        }
        if (distanceSymbol >= distanceBase.size()) {
            bits = before;
            break;
        }
        const std::size_t distance = distanceBase[distanceSymbol] + bits.take(distanceExtra[distanceSymbol]);
        if (distance > size) {
            bits = before;
            break;
        }
        copyMatch(bytes + size, length, distance);
        size += length;
    }
    reader.restore(bits);
    out.setSize(size);
    return blockEnded;
}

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
        if (decodeQuickly(reader, out, tables)) {
            return;
        }
        // One symbol the careful way, then the quick loop again.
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
