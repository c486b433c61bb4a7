#include "protocol/packages/zip/crc32.hpp"
#include "protocol/packages/zip/inflate.hpp"
#include "protocol/packages/zip/zip.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace velmorin {
namespace {

using testing::deflateRaw;
using testing::inflateRawWithZlib;

// Writes deflate bit streams: plain values least significant bit first, Huffman codes most
// significant bit first, as RFC 1951 packs them.
class BitWriter {
public:
    BitWriter& bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1);
        }
        return *this;
    }
    BitWriter& code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            put((code >> i) & 1);
        }
        return *this;
    }
    BitWriter& align() {
        while (count_ != 0) {
            put(0);
        }
        return *this;
    }
    BitWriter& byte(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    BitWriter& stored(bool final, uint16_t length, uint16_t complement, std::string_view data) {
        bits(final ? 1 : 0, 1).bits(0, 2).align().bits(length, 16).bits(complement, 16);
        for (const char c : data) {
            byte(static_cast<uint8_t>(c));
        }
        return *this;
    }
    // A fixed-code literal (0-255), end of block (256) or length code (257-287).
    BitWriter& fixedSymbol(int symbol) {
        if (symbol < 144) {
            return code(0x30 + symbol, 8);
        }
        if (symbol < 256) {
            return code(0x190 + symbol - 144, 9);
        }
        if (symbol < 280) {
            return code(symbol - 256, 7);
        }
        return code(0xC0 + symbol - 280, 8);
    }
    // A dynamic block header whose code-length code gives each of the lengths 0-15 a 4-bit code.
    BitWriter& dynamicHeader(bool final, const std::vector<int>& literal, const std::vector<int>& distance) {
        bits(final ? 1 : 0, 1).bits(2, 2);
        bits(static_cast<uint32_t>(literal.size() - 257), 5)
            .bits(static_cast<uint32_t>(distance.size() - 1), 5);
        bits(19 - 4, 4);
        static constexpr int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (const int symbol : order) {
            bits(symbol < 16 ? 4 : 0, 3);
        }
        for (const int length : literal) {
            code(static_cast<uint32_t>(length), 4);
        }
        for (const int length : distance) {
            code(static_cast<uint32_t>(length), 4);
        }
        return *this;
    }
    Bytes done() {
        align();
        return bytes_;
    }

private:
    void put(uint32_t bit) {
        if (count_ == 0) {
            bytes_.push_back(0);
        }
        bytes_.back() = static_cast<uint8_t>(bytes_.back() | bit << count_);
        count_ = (count_ + 1) % 8;
    }
    Bytes bytes_;
    int count_ = 0;
};

std::string inflated(const Bytes& stream, int64_t limit = 1 << 20) {
    return testing::textOf(Inflate::run(stream, limit));
}

void expectDamaged(const Bytes& stream, int64_t limit = 1 << 20) {
    try {
        Inflate::run(stream, limit);
        ADD_FAILURE() << "accepted a damaged stream";
    } catch (const Zip::Problem& problem) {
        EXPECT_EQ(problem.description(), "The zip file is damaged.");
    }
}

std::vector<Bytes> sampleInputs() {
    std::mt19937 random(1951);
    std::vector<Bytes> inputs;
    inputs.emplace_back();
    inputs.push_back(Bytes{'x'});
    std::string prose;
    static const char* words[] = {"buddy ", "list ", "away ", "message ", "skin ", "sound ", "pack ", "\n"};
    while (prose.size() < 200'000) {
        prose += words[random() % 8];
    }
    inputs.emplace_back(prose.begin(), prose.end());
    Bytes noise(70'000);
    for (auto& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    inputs.push_back(noise);
    Bytes runs;
    while (runs.size() < 100'000) {
        runs.insert(runs.end(), random() % 600, static_cast<uint8_t>(random() % 4));
    }
    inputs.push_back(runs);
    // Far repeats exercise the longest distances.
    Bytes far(noise.begin(), noise.begin() + 40'000);
    far.insert(far.end(), noise.begin(), noise.begin() + 40'000);
    inputs.push_back(far);
    // Byte values whose frequencies halve from one to the next get codes up to the longest length,
    // past what the decoding tables reach.
    Bytes skewed;
    while (skewed.size() < 100'000) {
        int value = 0;
        while (value < 255 && random() % 2 == 0) {
            ++value;
        }
        skewed.push_back(static_cast<uint8_t>(value * 7));
    }
    inputs.push_back(skewed);
    return inputs;
}

TEST(Inflate, AgreesWithZlibAtEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const Bytes& input : sampleInputs()) {
        for (int level = 0; level <= 9; ++level) {
            for (const int strategy : strategies) {
                const Bytes packed = deflateRaw(input, level, strategy);
                const Bytes ours = Inflate::run(packed, static_cast<int64_t>(input.size()));
                ASSERT_EQ(ours, input)
                    << "size " << input.size() << " level " << level << " strategy " << strategy;
                ASSERT_EQ(inflateRawWithZlib(packed, input.size()), input);
            }
        }
    }
}

TEST(Inflate, StoredBlocks) {
    // An empty stored block, then a final one holding "hi".
    const Bytes stream = BitWriter().stored(false, 0, 0xFFFF, "").stored(true, 2, 0xFFFD, "hi").done();
    EXPECT_EQ(inflated(stream), "hi");
    // LEN and NLEN that are not complements; a LEN running past the input.
    expectDamaged(BitWriter().stored(true, 2, 0xFFFE, "hi").done());
    expectDamaged(BitWriter().stored(true, 3, 0xFFFC, "hi").done());
}

TEST(Inflate, FixedBlocks) {
    EXPECT_EQ(inflated(BitWriter().bits(1, 1).bits(1, 2).fixedSymbol(256).done()), "");

    // 'a', then length 258 at distance 1: the match overlaps the bytes it produces.
    const Bytes run = BitWriter()
                          .bits(1, 1)
                          .bits(1, 2)
                          .fixedSymbol('a')
                          .fixedSymbol(285)
                          .code(0, 5)
                          .fixedSymbol(256)
                          .done();
    EXPECT_EQ(inflated(run), std::string(259, 'a'));

    // A distance reaching before the start of the output.
    expectDamaged(BitWriter()
                      .bits(1, 1)
                      .bits(1, 2)
                      .fixedSymbol('a')
                      .fixedSymbol(257)
                      .code(1, 5)
                      .fixedSymbol(256)
                      .done());
    // Literal/length symbols 286 and 287 and distance symbols 30 and 31 have fixed codes but no meaning.
    expectDamaged(BitWriter().bits(1, 1).bits(1, 2).fixedSymbol(286).done());
    expectDamaged(BitWriter().bits(1, 1).bits(1, 2).fixedSymbol('a').fixedSymbol(257).code(30, 5).done());
}

// Faults with plenty of input after them meet the quick decoding loop, which must refuse them just as
// the careful one near the end of the input does.
TEST(Inflate, RefusesFaultsInTheMiddleOfLongStreams) {
    const auto stream = [](const std::function<void(BitWriter&)>& middle) {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        for (int i = 0; i < 300; ++i) {
            w.fixedSymbol('a' + i % 26);
        }
        middle(w);
        for (int i = 0; i < 300; ++i) {
            w.fixedSymbol('a' + i % 26);
        }
        return w.fixedSymbol(256).done();
    };
    // Control: a match of 3 at distance 300 reaches back exactly to the start.
    EXPECT_EQ(
        inflated(stream([](BitWriter& w) { w.fixedSymbol(257).code(16, 5).bits(300 - 257, 7); })).size(),
        603u);

    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(257).code(16, 5).bits(301 - 257, 7); }));
    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(257).code(29, 5).bits(0, 13); }));
    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(286); }));
    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(287); }));
    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(257).code(30, 5); }));
    expectDamaged(stream([](BitWriter& w) { w.fixedSymbol(257).code(31, 5); }));
    // A literal over the limit, with the rest of the stream still to come.
    expectDamaged(stream([](BitWriter&) {}), 400);
}

TEST(Inflate, TheLimitCoversLiteralsMatchesAndStoredData) {
    const auto literals = [](int count) {
        BitWriter w;
        w.bits(1, 1).bits(1, 2);
        for (int i = 0; i < count; ++i) {
            w.fixedSymbol('a' + i);
        }
        return w;
    };
    const Bytes tenLiterals = literals(10).fixedSymbol(256).done();
    EXPECT_EQ(inflated(tenLiterals, 10), "abcdefghij");
    expectDamaged(literals(11).fixedSymbol(256).done(), 10);
    // Eight literals and a match of three.
    expectDamaged(literals(8).fixedSymbol(257).code(0, 5).fixedSymbol(256).done(), 10);
    // Stored data of eleven bytes.
    expectDamaged(BitWriter().stored(true, 11, 0xFFF4, "xxxxxxxxxxx").done(), 10);
    // A negative limit allows nothing.
    expectDamaged(tenLiterals, -1);
}

TEST(Inflate, DynamicHeaders) {
    std::vector<int> literal(257, 0);
    literal['a'] = 1;
    literal[256] = 1;
    const Bytes good = BitWriter().dynamicHeader(true, literal, {0}).code(0, 1).code(0, 1).code(1, 1).done();
    EXPECT_EQ(inflated(good), "aa");

    // HLIT of 287 or 288 and HDIST of 31 or 32 are refused before any table is built.
    for (const auto& [hlit, hdist] : {std::pair{30u, 0u}, {31u, 0u}, {0u, 30u}, {0u, 31u}}) {
        expectDamaged(
            BitWriter().bits(1, 1).bits(2, 2).bits(hlit, 5).bits(hdist, 5).bits(15, 4).bits(0, 32).done());
    }

    // A repeat (16) with no previous length.
    BitWriter repeatFirst;
    repeatFirst.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);
    repeatFirst.bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3); // symbols 16 and 0 get one-bit codes
    expectDamaged(repeatFirst.code(1, 1).bits(0, 2).done());

    // End of block without a code.
    std::vector<int> noEnd(257, 0);
    noEnd['a'] = 1;
    expectDamaged(BitWriter().dynamicHeader(true, noEnd, {0}).code(0, 1).done());

    // Over-subscribed: three codes of length 1.
    std::vector<int> over(257, 0);
    over['a'] = 1;
    over['b'] = 1;
    over[256] = 1;
    expectDamaged(BitWriter().dynamicHeader(true, over, {0}).code(0, 1).done());
}

TEST(Inflate, AcceptsIncompleteCodes) {
    // One distance code of length 1, as zlib also accepts.
    std::vector<int> literal(258, 0);
    literal['a'] = 2;
    literal[256] = 2;
    literal[257] = 1;
    const Bytes oneDistance =
        BitWriter().dynamicHeader(true, literal, {1}).code(2, 2).code(0, 1).code(0, 1).code(3, 2).done();
    EXPECT_EQ(inflated(oneDistance), "aaaa");
    EXPECT_EQ(inflateRawWithZlib(oneDistance, 100), Bytes(4, 'a'));

    // An incomplete literal/length code: zlib refuses it, this decoder reads it and fails only on
    // an unassigned code.
    std::vector<int> incomplete(257, 0);
    incomplete['a'] = 2;
    incomplete[256] = 2;
    const Bytes usable = BitWriter().dynamicHeader(true, incomplete, {0}).code(0, 2).code(1, 2).done();
    EXPECT_EQ(inflated(usable), "a");
    EXPECT_EQ(inflateRawWithZlib(usable, 100), std::nullopt);
    expectDamaged(BitWriter().dynamicHeader(true, incomplete, {0}).code(0, 2).code(3, 2).bits(0, 16).done());
}

TEST(Inflate, EndsAtTheFinalBlock) {
    Bytes stream = BitWriter().bits(1, 1).bits(1, 2).fixedSymbol('z').fixedSymbol(256).done();
    stream.insert(stream.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(inflated(stream), "z");

    const Bytes packed = deflateRaw(Bytes(5000, 'q'));
    for (std::size_t cut = 0; cut < packed.size(); ++cut) {
        expectDamaged(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    expectDamaged(BitWriter().bits(1, 1).bits(3, 2).bits(0, 16).done());
}

TEST(CRC32, MatchesTheStandardValues) {
    EXPECT_EQ(CRC32::of({}), 0u);
    EXPECT_EQ(CRC32::of(bytesOf("123456789")), 0xCBF43926u);
    for (const Bytes& input : sampleInputs()) {
        EXPECT_EQ(CRC32::of(input), crc32(0, input.data(), static_cast<uInt>(input.size())));
    }
}

} // namespace
} // namespace velmorin
