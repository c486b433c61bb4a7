// Both ways of computing CRC-32 held against zlib's crc32: every length across the boundaries of the
// eight-byte steps and the 64-byte folds, at every alignment, long inputs, and inputs fed in pieces.
#include "protocol/packages/zip/crc32.hpp"
#include "protocol/packages/zip/crc32_paths.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace velmorin {
namespace {

// zlib does the initial and final inversion itself, so this is a finished checksum, not a running
// state.
uint32_t zlibCrc(ByteView data) {
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// The update function takes and returns the running state, so a caller starts it at 0xFFFFFFFF and
// inverts the last result before comparing.
struct Path {
    const char* name;
    uint32_t (*update)(uint32_t, ByteView);
};

// Folding is listed only where canFold() allows it; elsewhere the tests cover the tables alone.
std::vector<Path> availablePaths() {
    std::vector<Path> paths{{"tables", crc32_paths::updateWithTables}};
    if (crc32_paths::canFold()) {
        paths.push_back({"folding", crc32_paths::updateByFolding});
    }
    return paths;
}

// A fixed seed gives the same bytes on each run, so a failing length and offset can be reproduced.
Bytes randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(count);
    for (auto& byte : out) {
        byte = static_cast<uint8_t>(random());
    }
    return out;
}

TEST(CRC32, EveryPathAgreesWithZlibAtEveryLengthAndAlignment) {
    const Bytes data = randomBytes(1 << 20, 3232);
    std::mt19937 random(32);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 300; ++length) {
        lengths.push_back(length);
    }
    for (int i = 0; i < 40; ++i) {
        // Staying 64 bytes below the end leaves room for the start offsets, which go up to 15.
        lengths.push_back(random() % (data.size() - 64));
    }
    for (const Path& path : availablePaths()) {
        for (const std::size_t length : lengths) {
            for (std::size_t offset = 0; offset < 16; ++offset) {
                const ByteView view(data.data() + offset, length);
                ASSERT_EQ(path.update(0xFFFFFFFFu, view) ^ 0xFFFFFFFFu, zlibCrc(view))
                    << path.name << ", length " << length << ", offset " << offset;
            }
        }
    }
    // The public function returns the finished value, so nothing is inverted here.
    for (const std::size_t length : lengths) {
        const ByteView view(data.data() + length % 7, length);
        ASSERT_EQ(CRC32::of(view), zlibCrc(view)) << "length " << length;
    }
}

TEST(CRC32, InputsFedInPiecesGiveTheWholeInputsValue) {
    const Bytes data = randomBytes(200'000, 77);
    std::mt19937 random(78);
    for (const Path& path : availablePaths()) {
        uint32_t state = 0xFFFFFFFFu;
        std::size_t at = 0;
        while (at < data.size()) {
            // A piece can be 0 bytes long, which must leave the state unchanged, and the minimum
            // keeps the last piece inside the data.
            const std::size_t piece = std::min<std::size_t>(random() % 3000, data.size() - at);
            state = path.update(state, ByteView(data.data() + at, piece));
            at += piece;
        }
        EXPECT_EQ(state ^ 0xFFFFFFFFu, zlibCrc(data)) << path.name;
    }
}

} // namespace
} // namespace velmorin
