#pragma once
// One picture in a member's prop wardrobe.
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct WardrobeItem {
    // Only an item whose picture is approved can be put on.
    MediaInfo media;
    OutsideWords emoji;
    OutsideWords name;
    // An open set of words; "starter" items every member has and can't remove.
    std::string source;
    // Who gave the item; absent for the member's own.
    std::optional<OutsideWords> from;

    static constexpr std::string_view starter = "starter";
    static constexpr int64_t maximumItems = 100;

    const std::string& id() const { return media.id; }

    static constexpr auto fields() {
        return Fields{field("media", &WardrobeItem::media), field("emoji", &WardrobeItem::emoji),
                      field("name", &WardrobeItem::name), field("source", &WardrobeItem::source),
                      field("from", &WardrobeItem::from)};
    }
};

} // namespace velmorin
