#pragma once
// A room the member is in: its description, who stands in the scene, its lines and the balloon over
// each speaker. Maps are keyed by the screen name lower-cased.
#include "clientkit/session/records/balloon_kind.hpp"
#include "clientkit/session/records/chat_line.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct RoomBalloon {
    std::string text;
    Date at;
    std::optional<TextStyle> style;
    Balloon::Kind kind = Balloon::Kind::say;

    bool operator==(const RoomBalloon&) const = default;
};

struct JoinedRoom {
    RoomInfo info;
    std::map<std::string, Occupant> occupants;
    // Oldest first.
    std::vector<ChatLine> log;
    std::map<std::string, RoomBalloon> balloons;

    JoinedRoom(RoomInfo info, std::map<std::string, Occupant> occupants)
        : info(std::move(info)), occupants(std::move(occupants)) {}

    // Compares every part; windows still follow a room by its name.
    bool operator==(const JoinedRoom&) const = default;
};

} // namespace velmorin
