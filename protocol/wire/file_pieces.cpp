/*
 * Cuts a file held in memory into numbered base64 pieces, each built on request from the same
 * bytes, so a piece can be asked for again or out of order. Both public piece methods go through
 * one template and differ only in the message type they return.
 */
#include "protocol/wire/file_pieces.hpp"

#include "crypto/encoding/base64.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/media/media_info.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmorin {

// Pictures are cut with Locker's numbers too, so a different MediaInfo size has to stop the build.
static_assert(MediaInfo::chunkSize == Locker::chunkSize, "both uploads cut files alike");

FilePieces::FilePieces(std::string kind, crypto::Bytes file)
    : FilePieces(newUploadID(), std::move(kind), std::move(file)) {}

FilePieces::FilePieces(std::string upload, std::string kind, crypto::Bytes file)
    : upload_(std::move(upload)), kind_(std::move(kind)), file_(std::move(file)) {}

int64_t FilePieces::count() const {
    return Locker::parts(static_cast<int64_t>(file_.size()));
}

template <class Piece> Piece FilePieces::piece(int64_t index) const {
    const int64_t total = count();
    if (index < 0 || index >= total) {
        throw std::out_of_range("no such piece of the upload");
    }
    const auto size = static_cast<int64_t>(file_.size());
    // Both ends are clamped to the file size: the last piece gets just the remaining bytes, and an
    // empty file gives from = to = 0.
    const int64_t from = std::min(index * Locker::chunkSize, size);
    const int64_t to = std::min(from + Locker::chunkSize, size);
    const crypto::ByteView bytes =
        crypto::ByteView(file_).subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return Piece{client::FilePiece{.upload = upload_,
                                   .index = index,
                                   .count = total,
                                   .kind = kind_,
                                   .data = crypto::base64Encode(bytes)}};
}

client::PutLocker FilePieces::lockerPiece(int64_t index) const {
    return piece<client::PutLocker>(index);
}

client::UploadPart FilePieces::picturePiece(int64_t index) const {
    return piece<client::UploadPart>(index);
}

std::string FilePieces::newUploadID() {
    crypto::Bytes bytes = crypto::randomBytes(16);
    // Version 4 (random), variant of RFC 9562.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF and this byte's
    // first digit is 8, 9, A or B.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 group the 32 digits as 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::optional<std::string> FilePieces::pictureProblem(int64_t size) {
    // A size equal to the maximum still passes.
    if (size > MediaInfo::maximumBytes) {
        return std::string(pictureTooBig);
    }
    return std::nullopt;
}

} // namespace velmorin
