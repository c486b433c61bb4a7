#pragma once
// Server messages of the locker, the public gallery and picture uploads.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/media/gallery_item.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// The member's whole locker; named apart from the Locker namespace.
struct LockerMessage {
    std::vector<LockerItem> items;
    int64_t used = 0;
    int64_t quota = 0;

    static constexpr auto fields() {
        return Fields{field("items", &LockerMessage::items), field("used", &LockerMessage::used),
                      field("quota", &LockerMessage::quota)};
    }
};

// One piece of a locker item.
struct LockerPart {
    std::string kind;
    std::string id;
    // SHA-256 of the whole item as lower-case hexadecimal.
    std::string hash;
    int64_t index = 0;
    int64_t count = 0;
    // The piece's bytes as base64.
    std::string data;

    static constexpr auto fields() {
        return Fields{field("kind", &LockerPart::kind),   field("id", &LockerPart::id),
                      field("hash", &LockerPart::hash),   field("index", &LockerPart::index),
                      field("count", &LockerPart::count), field("data", &LockerPart::data)};
    }
};

struct GalleryShares {
    std::vector<GalleryItem> items;

    static constexpr auto fields() { return Fields{field("items", &GalleryShares::items)}; }
};

// Named apart from the GalleryItem record it carries.
struct GalleryItemMessage {
    GalleryItem item;

    static constexpr auto fields() { return Fields{field("item", &GalleryItemMessage::item)}; }
};

struct MediaUploaded {
    MediaInfo media;

    static constexpr auto fields() { return Fields{field("media", &MediaUploaded::media)}; }
};

// clang-format off
using LockerCases = CaseList<
    Case<"locker", LockerMessage>,
    Case<"lockerPart", LockerPart>,
    Case<"galleryShares", GalleryShares>,
    Case<"galleryItem", GalleryItemMessage>,
    Case<"mediaUploaded", MediaUploaded>>;
// clang-format on

} // namespace velmorin::server
