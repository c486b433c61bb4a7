#pragma once
// A file cut into the pieces it travels in: a locker package (putLocker) or a picture (uploadPart).
// Every piece is one tagged request of the same upload, MediaInfo::chunkSize (= Locker::chunkSize)
// bytes as base64, the last one shorter; an empty file still travels as one empty piece.
#include "crypto/bytes.hpp"
#include "protocol/wire/messages/client/locker.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class FilePieces {
public:
    // A new upload of `file` under a fresh upload id; `kind` is the locker kind or the picture's use.
    FilePieces(std::string kind, crypto::Bytes file);
    // The same under a given upload id.
    FilePieces(std::string upload, std::string kind, crypto::Bytes file);

    const std::string& upload() const { return upload_; }
    int64_t count() const;

    // Piece `index`, 0 <= index < count(); another index throws std::out_of_range.
    client::PutLocker lockerPiece(int64_t index) const;
    client::UploadPart picturePiece(int64_t index) const;

    // A random UUID in its 36-character text form, upper-case hexadecimal with hyphens.
    static std::string newUploadID();

    // Pictures over MediaInfo::maximumBytes are refused before anything is sent.
    static constexpr std::string_view pictureTooBig = "That image is too big, even after shrinking it.";
    static std::optional<std::string> pictureProblem(int64_t size);

private:
    template <class Piece> Piece piece(int64_t index) const;

    std::string upload_;
    std::string kind_;
    crypto::Bytes file_;
};

} // namespace velmorin
