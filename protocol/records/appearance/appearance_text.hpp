#pragma once
// The member's appearance as the settings keep it: the record's JSON coding as compact text.
#include "protocol/records/appearance/appearance.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// Absent fields left out; nothing when a text in it isn't UTF-8 and so can't be written.
std::optional<std::string> appearanceText(const Appearance& appearance);
// Nothing when the text is not JSON or not an appearance.
std::optional<Appearance> readAppearance(std::string_view text);

} // namespace velmorin
