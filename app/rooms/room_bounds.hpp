#pragma once
// What the server sends a room is cut to the limits of its records before anything is laid out: at
// most twelve doors, doors and people within the scene, three worn props each of a size between 0.5 and
// 2 and within reach of its wearer, and balloons of at most the longest message the wire carries (the
// log's lines are cut as the log draws them, chat_log_row.hpp). The room
// as the session keeps it is left whole (only its people are held to the room's capacity there); only
// what is drawn is cut, so one hostile value costs bounded memory and time.
#include "clientkit/session/records/joined_room.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <map>
#include <optional>
#include <string>

namespace velmorin::RoomBounds {

// How far from its wearer's centre a prop may stand, in avatar units: a little past the farthest of
// the standard spots.
inline constexpr double propReach = 1.0;
// Where someone stands whose place is no number at all: the middle of the scene.
inline constexpr double sceneMiddle = 0.5;

RoomInfo drawn(RoomInfo info);
Occupant drawn(Occupant occupant);
std::map<std::string, Occupant> drawn(std::map<std::string, Occupant> occupants);
RoomBalloon drawn(RoomBalloon balloon);
std::map<std::string, RoomBalloon> drawn(std::map<std::string, RoomBalloon> balloons);

} // namespace velmorin::RoomBounds
