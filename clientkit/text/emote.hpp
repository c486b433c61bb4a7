#pragma once
// An action written as "/me waves": logs and room balloons show it as something the sender does,
// not as said text.
#include "protocol/records/text/text_style.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin::Emote {

// Compared exactly: lower case, one space.
inline constexpr std::string_view prefix = "/me ";

// What follows the prefix, untrimmed; absent unless the text starts with the prefix and has at
// least five characters.
std::optional<std::string> action(std::string_view text);

// The message's style moved onto the action: spans shift back over the prefix. A span that began
// inside the prefix then starts before the action, which cleaning the style for the action clamps
// to its first character.
std::optional<TextStyle> actionStyle(const std::optional<TextStyle>& style);

} // namespace velmorin::Emote
