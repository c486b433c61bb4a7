/*
 * Plain functions from room and prop records to words and menu entries, with no state kept between
 * calls. The caller works out offers() first, tells menu() through canOffer whether there were
 * any, and then asks label() for the words of the items it gets back.
 */
#include "app/rooms/people_column_rules.hpp"

namespace velmorin::PeopleColumnRules {

std::string header(std::size_t people) {
    return "In room (" + std::to_string(people) + ")";
}

std::vector<Item> menu(const RoomInfo& room, const MenuFacts& facts) {
    std::vector<Item> items{Item::getInfo, Item::addBuddy};
    // One's own menu ends after two items: offering, removing, blocking and reporting are for
    // other people.
    if (facts.isMe) {
        return items;
    }
    if (facts.canOffer) {
        items.push_back(Item::offerProp);
    }
    if (room.canEdit.value_or(false) && room.ownerNumber) {
        items.push_back(Item::removeFromRoom);
    }
    items.push_back(Item::divider);
    items.push_back(facts.blocked ? Item::unblock : Item::block);
    items.push_back(Item::report);
    return items;
}

std::string_view label(Item item) {
    switch (item) {
    case Item::getInfo:
        return "Get Info";
    case Item::addBuddy:
        return "Add Buddy";
    case Item::offerProp:
        return "Offer a Prop";
    case Item::removeFromRoom:
        return "Remove from Room";
    case Item::divider:
        return "";
    case Item::block:
        return "Block";
    case Item::unblock:
        return "Unblock";
    case Item::report:
        return "Report\u2026";
    }
    return "";
}

std::vector<Offer> offers(const std::vector<Prop>& worn, const std::vector<WardrobeItem>& wardrobe) {
    std::vector<Offer> emoji;
    for (const Prop& prop : worn) {
        // A prop with media is a picture, and pictures are offered from the wardrobe below.
        if (!prop.media) {
            emoji.push_back(
                Offer{.title = Sentence::outside(prop.emoji), .emoji = OutsideText::bytes(prop.emoji)});
        }
    }
    std::vector<Offer> pictures;
    for (const WardrobeItem& item : wardrobe) {
        if (item.media.status == "approved") {
            pictures.push_back(
                Offer{.title = Sentence::outside(item.emoji) + " " +
                               (item.name.empty() ? Sentence("Picture") : Sentence::outside(item.name)),
                      .emoji = OutsideText::bytes(item.emoji),
                      .media = item.media.id});
        }
    }
    // The divider stands only between two filled groups: two emoji and one approved picture give
    // four entries, while either group alone gets no divider.
    if (!emoji.empty() && !pictures.empty()) {
        emoji.push_back(Offer{});
    }
    emoji.insert(emoji.end(), pictures.begin(), pictures.end());
    return emoji;
}

} // namespace velmorin::PeopleColumnRules
