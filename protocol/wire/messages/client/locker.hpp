#pragma once
// Client messages of the locker, the public gallery and picture uploads. Files travel in pieces
// (FilePieces, protocol/wire/file_pieces.hpp), one tagged request a piece.
#include "protocol/records/coding/record.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <string>
#include <tuple>

namespace velmorin::client {

struct GetLocker {
    static constexpr auto fields() { return Fields{}; }
};

// One piece of a file on its way to the server, the same fields in both uploads.
struct FilePiece {
    // The upload's UUID text, the same in every piece.
    std::string upload;
    int64_t index = 0;
    int64_t count = 0;
    // The locker kind ("skin" or "sounds") or the picture's use ("icon", "backdrop" or "prop").
    std::string kind;
    // The piece's bytes as standard base64.
    std::string data;

    static constexpr auto fields() {
        return Fields{field("upload", &FilePiece::upload), field("index", &FilePiece::index),
                      field("count", &FilePiece::count), field("kind", &FilePiece::kind),
                      field("data", &FilePiece::data)};
    }
};

// One piece of a package stored in the locker.
struct PutLocker : FilePiece {};

struct GetLockerPart {
    std::string kind;
    std::string id;
    int64_t index = 0;

    static constexpr auto fields() {
        return Fields{field("kind", &GetLockerPart::kind), field("id", &GetLockerPart::id),
                      field("index", &GetLockerPart::index)};
    }
};

struct RemoveFromLocker {
    std::string kind;
    std::string id;

    static constexpr auto fields() {
        return Fields{field("kind", &RemoveFromLocker::kind), field("id", &RemoveFromLocker::id)};
    }
};

struct ShareToGallery {
    std::string kind;
    std::string id;

    static constexpr auto fields() {
        return Fields{field("kind", &ShareToGallery::kind), field("id", &ShareToGallery::id)};
    }
};

struct UnshareFromGallery {
    std::string share;

    static constexpr auto fields() { return Fields{field("share", &UnshareFromGallery::share)}; }
};

struct GetGalleryShares {
    static constexpr auto fields() { return Fields{}; }
};

// Looks a share up; named apart from the GalleryItem record the answer carries.
struct GalleryItemMessage {
    std::string share;

    static constexpr auto fields() { return Fields{field("share", &GalleryItemMessage::share)}; }
};

struct GetFromGallery {
    std::string share;

    static constexpr auto fields() { return Fields{field("share", &GetFromGallery::share)}; }
};

// One piece of a picture for a buddy icon, a room backdrop or a prop.
struct UploadPart : FilePiece {};

// clang-format off
using LockerCases = CaseList<
    Case<"getLocker", GetLocker>,
    Case<"putLocker", PutLocker>,
    Case<"getLockerPart", GetLockerPart>,
    Case<"removeFromLocker", RemoveFromLocker>,
    Case<"shareToGallery", ShareToGallery>,
    Case<"unshareFromGallery", UnshareFromGallery>,
    Case<"getGalleryShares", GetGalleryShares>,
    Case<"galleryItem", GalleryItemMessage>,
    Case<"getFromGallery", GetFromGallery>,
    Case<"uploadPart", UploadPart>>;
// clang-format on

} // namespace velmorin::client
