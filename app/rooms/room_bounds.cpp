#include "app/rooms/room_bounds.hpp"

#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::RoomBounds {
namespace {

double within(double value, double lower, double upper, double fallback) {
    return std::isfinite(value) ? std::clamp(value, lower, upper) : fallback;
}

} // namespace

RoomInfo drawn(RoomInfo info) {
    if (info.doors && std::ssize(*info.doors) > Door::maximumPerRoom) {
        info.doors->resize(static_cast<std::size_t>(Door::maximumPerRoom));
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

std::map<std::string, RoomBalloon> drawn(std::map<std::string, RoomBalloon> balloons) {
    for (auto& [key, balloon] : balloons) {
        cutToMessage(balloon.text, balloon.style);
    }
    return balloons;
}

ChatLine drawn(ChatLine line) {
    cutToMessage(line.text, line.style);
    return line;
}

void cutToMessage(std::string& text, std::optional<TextStyle>& style) {
    const auto limit = static_cast<std::size_t>(TextLimits::message);
    // A character is at least one byte: a text of no more bytes than the limit is within it.
    if (text.size() <= limit) {
        return;
    }
    std::string kept = unicode::graphemePrefix(text, limit);
    if (kept.size() == text.size()) {
        return;
    }
    text = std::move(kept);
    if (style) {
        style = style->cleaned(text);
    }
}

} // namespace velmorin::RoomBounds
