#pragma once
// One chat room as the room directory lists it and the room window knows it. Built positionally from
// its first ten fields ("name" to "canEdit"), the others start absent.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/rooms/door.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct RoomInfo {
    OutsideWords name;
    std::string category;
    OutsideWords topic;
    // One of the backdrop words.
    std::string scene;
    int64_t count = 0;
    std::optional<OutsideWords> owner;
    std::optional<int64_t> ownerNumber;
    std::optional<bool> locked;
    std::optional<std::vector<Door>> doors;
    std::optional<bool> canEdit;
    std::optional<std::string> backdrop;
    std::optional<std::string> backdropURL;
    std::optional<bool> backdropPending;
    std::optional<bool> pinned;
    std::optional<bool> hidden;
    std::optional<std::string> overflowOf;

    // The category of members' rooms outside any topic.
    static constexpr std::string_view memberRooms = "Member Rooms";
    // A category the door editor doesn't offer as door targets.
    static constexpr std::string_view userRooms = "User Rooms";
    static constexpr int64_t maximumOwned = 3;
    // Days old an account must be to make a room listed under a topic.
    static constexpr int64_t topicRoomMinimumAge = 7;

    const OutsideWords& id() const { return name; }

    static constexpr auto fields() {
        return Fields{
            field("name", &RoomInfo::name),
            field("category", &RoomInfo::category),
            field("topic", &RoomInfo::topic),
            field("scene", &RoomInfo::scene),
            field("count", &RoomInfo::count),
            field("owner", &RoomInfo::owner),
            field("ownerNumber", &RoomInfo::ownerNumber),
            field("locked", &RoomInfo::locked),
            field("doors", &RoomInfo::doors),
            field("canEdit", &RoomInfo::canEdit),
            field("backdrop", &RoomInfo::backdrop),
            field("backdropURL", &RoomInfo::backdropURL),
            field("backdropPending", &RoomInfo::backdropPending),
            field("pinned", &RoomInfo::pinned),
            field("hidden", &RoomInfo::hidden),
            field("overflowOf", &RoomInfo::overflowOf),
        };
    }
};

} // namespace velmorin
