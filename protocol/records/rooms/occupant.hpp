#pragma once
// One person standing in a room; the avatar's centre is given as fractions of the scene.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/rooms/prop.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct Occupant {
    OutsideWords name;
    std::string avatar;
    double x = 0;
    double y = 0;
    std::optional<std::vector<Prop>> props;
    std::optional<std::string> icon;
    std::optional<bool> newMember;

    const OutsideWords& id() const { return name; }

    static constexpr auto fields() {
        return Fields{field("name", &Occupant::name),
                      field("avatar", &Occupant::avatar),
                      field("x", &Occupant::x),
                      field("y", &Occupant::y),
                      field("props", &Occupant::props),
                      field("icon", &Occupant::icon),
                      field("newMember", &Occupant::newMember)};
    }
};

} // namespace velmorin
