#pragma once
// One door on a room's scene, leading to another room. Its place and size are fractions of the scene.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct Door {
    // Names the door within its room: its identity.
    std::string id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::string target;
    std::optional<OutsideWords> label;

    static constexpr int64_t maximumPerRoom = 12;

    // Whether the point lies on the door, edges included. Any NaN, in the point or the door, fails
    // every comparison, so such a point is never on a door.
    bool contains(double pointX, double pointY) const {
        return pointX >= x && pointX <= x + width && pointY >= y && pointY <= y + height;
    }

    static constexpr auto fields() {
        return Fields{field("id", &Door::id),         field("x", &Door::x),
                      field("y", &Door::y),           field("width", &Door::width),
                      field("height", &Door::height), field("target", &Door::target),
                      field("label", &Door::label)};
    }
};

} // namespace velmorin
