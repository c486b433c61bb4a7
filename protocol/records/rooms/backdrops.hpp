#pragma once
// The words of the built-in backdrops, in the order the room sheets offer them.
#include <array>
#include <string_view>

namespace velmorin::Backdrops {

inline constexpr std::array<std::string_view, 5> all{"lobby", "rooftop", "terminal", "lounge", "arcade"};

} // namespace velmorin::Backdrops
