#pragma once
// The people column's header and menus, decided without a widget: the count of people, which items a
// person's menu holds and in which order, and what "Offer a Prop" lists.
#include "protocol/records/rooms/prop.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin::PeopleColumnRules {

inline constexpr std::string_view blockedTip = "Blocked: you won't see what they say";
// A blocked person's picture is drawn this faint; text is never faded, it takes the secondary ink.
inline constexpr double blockedPictureOpacity = 0.4;

std::string header(std::size_t people);

enum class Item { getInfo, addBuddy, offerProp, removeFromRoom, divider, block, unblock, report };
struct MenuFacts {
    bool isMe = false;
    bool blocked = false;
    bool canOffer = false;
};
std::vector<Item> menu(const RoomInfo& room, const MenuFacts& facts);
std::string_view label(Item item);

// One entry of "Offer a Prop": its title, the emoji and the picture's media id (none for an emoji).
struct Offer {
    // The emoji, and a picture's name after it: a divider when empty.
    Sentence title;
    std::string emoji;
    std::optional<std::string> media;

    bool operator==(const Offer&) const = default;
};
// The emoji props worn, then (after a divider, an empty title) the approved pictures of the wardrobe.
std::vector<Offer> offers(const std::vector<Prop>& worn, const std::vector<WardrobeItem>& wardrobe);

} // namespace velmorin::PeopleColumnRules
