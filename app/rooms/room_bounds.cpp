#include "app/rooms/room_bounds.hpp"

#include "clientkit/text/message_cut.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::RoomBounds {
namespace {

double within(double value, double lower, double upper, double fallback) {
    return std::isfinite(value) ? std::clamp(value, lower, upper) : fallback;
}

} // namespace

RoomInfo drawn(RoomInfo info) {
    if (!info.doors) {
        return info;
    }
    if (std::ssize(*info.doors) > Door::maximumPerRoom) {
        info.doors->resize(static_cast<std::size_t>(Door::maximumPerRoom));
    }
    // A door, like a person, is placed in fractions of the scene; one far outside it would overflow the
    // painter's integers.
    for (Door& door : *info.doors) {
        door.x = within(door.x, 0, 1, 0);
        door.y = within(door.y, 0, 1, 0);
        door.width = within(door.width, 0, 1, 0);
        door.height = within(door.height, 0, 1, 0);
    }
    return info;
}

Occupant drawn(Occupant occupant) {
    // A place is a fraction of the scene; one far outside it would overflow the painter's integers.
    occupant.x = within(occupant.x, 0, 1, sceneMiddle);
    occupant.y = within(occupant.y, 0, 1, sceneMiddle);
    if (!occupant.props) {
        return occupant;
    }
    std::vector<Prop>& props = *occupant.props;
    if (std::ssize(props) > Prop::maximumWorn) {
        props.resize(static_cast<std::size_t>(Prop::maximumWorn));
    }
    for (Prop& prop : props) {
        prop.x = within(prop.x, -propReach, propReach, 0);
        prop.y = within(prop.y, -propReach, propReach, 0);
        if (prop.size) {
            prop.size = within(*prop.size, Prop::sizes.lower, Prop::sizes.upper, 1);
        }
    }
    return occupant;
}

std::map<std::string, Occupant> drawn(std::map<std::string, Occupant> occupants) {
    for (auto& [key, occupant] : occupants) {
        occupant = drawn(std::move(occupant));
    }
    return occupants;
}

RoomBalloon drawn(RoomBalloon balloon) {
    MessageCut::toLongestMessage(balloon.text, balloon.style);
    return balloon;
}

std::map<std::string, RoomBalloon> drawn(std::map<std::string, RoomBalloon> balloons) {
    for (auto& [key, balloon] : balloons) {
        balloon = drawn(std::move(balloon));
    }
    return balloons;
}

} // namespace velmorin::RoomBounds
