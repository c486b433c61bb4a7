#pragma once
// The named places around an avatar where a worn prop sits, each a fixed offset from the avatar's
// centre in avatar units (x to the right, y downward). A spot's text is what the props sheet shows and
// also its identity.
#include "protocol/records/rooms/prop.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace velmorin {

enum class PropSpot { head, face, leftHand, rightHand, floating, instead };

namespace PropSpots {

// Every spot, in the order the props sheet offers them.
inline constexpr std::array all{PropSpot::head,      PropSpot::face,     PropSpot::leftHand,
                                PropSpot::rightHand, PropSpot::floating, PropSpot::instead};
// The spots beside the avatar: every spot but `instead`.
inline constexpr std::array around{PropSpot::head, PropSpot::face, PropSpot::leftHand, PropSpot::rightHand,
                                   PropSpot::floating};

std::string_view text(PropSpot spot);
std::optional<PropSpot> fromText(std::string_view text);
double x(PropSpot spot);
double y(PropSpot spot);

// A covering prop is `instead`; any other is at the spot beside the avatar nearest to it, the earlier
// spot winning a tie.
PropSpot of(const Prop& prop);

} // namespace PropSpots
} // namespace velmorin
