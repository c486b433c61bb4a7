#pragma once
// A skin or sound pack that a member shared to the public gallery, and the gallery's status words.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// The values of a share's status: an open set, other words are carried as received.
namespace Gallery {
inline constexpr std::string_view waiting = "waiting";
inline constexpr std::string_view published = "public";
inline constexpr std::string_view rejected = "rejected";
// Out of the gallery and out of every locker; it cannot be shared again.
inline constexpr std::string_view removed = "removed";
} // namespace Gallery

struct GalleryItem {
    std::string share;
    // "skin" or "sounds"; any other word is carried as received.
    std::string kind;
    // The package's own id: the item's identity.
    std::string id;
    OutsideWords name;
    std::optional<OutsideWords> author;
    OutsideWords sharer;
    std::string hash;
    int64_t bytes = 0;
    OutsideWords status;
    std::optional<OutsideWords> reason;
    int64_t at = 0;
    int64_t gets = 0;

    // Formed like a locker item's key, so shares and locker items match by it.
    std::string key() const { return kind + "/" + id; }

    static constexpr auto fields() {
        return Fields{
            field("share", &GalleryItem::share),   field("kind", &GalleryItem::kind),
            field("id", &GalleryItem::id),         field("name", &GalleryItem::name),
            field("author", &GalleryItem::author), field("sharer", &GalleryItem::sharer),
            field("hash", &GalleryItem::hash),     field("bytes", &GalleryItem::bytes),
            field("status", &GalleryItem::status), field("reason", &GalleryItem::reason),
            field("at", &GalleryItem::at),         field("gets", &GalleryItem::gets),
        };
    }
};

} // namespace velmorin
