/*
 * Checks how a file is cut into base64 pieces of at most 32,768 bytes for upload, as locker pieces
 * or picture pieces. Pieces are decoded and joined again to prove that nothing is lost or
 * reordered. The other tests cover the size cap for pictures, the range of piece indexes and the
 * format of upload IDs.
 */
#include "protocol/wire/file_pieces.hpp"

#include "crypto/encoding/base64.hpp"
#include "protocol/records/media/media_info.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace velmorin {
namespace {

// i * 31 alone repeats every 256 bytes, so all full pieces would be identical. Adding i / 251
// shifts the same place in the next piece by 130 or 131, so swapped pieces show up in the
// comparison.
crypto::Bytes fileOf(std::size_t size) {
    crypto::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 31 + i / 251);
    }
    return bytes;
}

TEST(FilePieces, PiecesCoverTheFileInOrderAndAnEmptyFileIsOnePiece) {
    // Each row is a file size and the piece sizes expected for it. 100,000 bytes make three full
    // pieces, 98,304 bytes, and a last one of 1,696. An empty file still makes one empty piece, so
    // there is something to send.
    const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
        {0, {0}},
        {1, {1}},
        {32'768, {32'768}},
        {32'769, {32'768, 1}},
        {100'000, {32'768, 32'768, 32'768, 1'696}},
    };
    for (const auto& [size, pieceSizes] : cases) {
        const crypto::Bytes file = fileOf(size);
        const FilePieces pieces("UPLOAD", "skin", file);
        // A wrong count must stop the test, since the loop uses the piece index to read
        // pieceSizes.
        ASSERT_EQ(pieces.count(), static_cast<int64_t>(pieceSizes.size())) << size;
        crypto::Bytes joined;
        for (int64_t i = 0; i < pieces.count(); ++i) {
            const client::PutLocker piece = pieces.lockerPiece(i);
            EXPECT_EQ(piece.upload, "UPLOAD");
            EXPECT_EQ(piece.index, i);
            EXPECT_EQ(piece.count, pieces.count());
            EXPECT_EQ(piece.kind, "skin");
            const auto bytes = crypto::base64Decode(piece.data);
            ASSERT_TRUE(bytes) << piece.data;
            EXPECT_EQ(bytes->size(), pieceSizes[static_cast<std::size_t>(i)]) << size << " piece " << i;
            joined.insert(joined.end(), bytes->begin(), bytes->end());
        }
        EXPECT_EQ(joined, file) << size;
    }
    EXPECT_EQ(FilePieces("U", "icon", {}).picturePiece(0).data, "");
}

TEST(FilePieces, PicturesAtTheCapGoInThirtyTwoPiecesAndLargerOnesAreRefused) {
    // The cap itself is allowed; one byte more gives the message shown to the user.
    EXPECT_EQ(FilePieces::pictureProblem(MediaInfo::maximumBytes), std::nullopt);
    EXPECT_EQ(FilePieces::pictureProblem(MediaInfo::maximumBytes + 1),
              "That image is too big, even after shrinking it.");
    // No upload ID is passed here, so the object makes its own and puts it in its pieces.
    const FilePieces pieces("prop", fileOf(static_cast<std::size_t>(MediaInfo::maximumBytes)));
    EXPECT_EQ(pieces.count(), 32);
    const client::UploadPart last = pieces.picturePiece(31);
    EXPECT_EQ(last.kind, "prop");
    EXPECT_EQ(last.upload, pieces.upload());
    // The last piece is full, so the cap is exactly 32 times 32,768, or 1,048,576 bytes.
    EXPECT_EQ(crypto::base64Decode(last.data)->size(), 32'768u);
    // Valid indexes run from 0 to 31; both neighbours throw.
    EXPECT_THROW(pieces.picturePiece(32), std::out_of_range);
    EXPECT_THROW(pieces.picturePiece(-1), std::out_of_range);
}

TEST(FilePieces, UploadIDsAreFreshUpperCaseRandomUUIDs) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string id = FilePieces::newUploadID();
        ASSERT_EQ(id.size(), 36u) << id;
        for (std::size_t at = 0; at < id.size(); ++at) {
            if (at == 8 || at == 13 || at == 18 || at == 23) {
                EXPECT_EQ(id[at], '-') << id;
            } else {
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[at])) ||
                            (id[at] >= 'A' && id[at] <= 'F'))
                    << id;
            }
        }
        // In a random UUID the digit at 14 is the version, 4, and the one at 19 holds the variant
        // bits, which allow just 8, 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(FilePieces("sounds", fileOf(3)).upload().size(), 36u);
}

} // namespace
} // namespace velmorin
