#pragma once
// The avatar picker's rules: the grid of emoji, a typed emoji, and the note under the buddy icon.
#include "protocol/records/media/media_info.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::AvatarChoices {

// Eight to a row; the star carries the emoji presentation selector.
extern const std::array<std::string_view, 32> grid;

// The first character as typed (not trimmed, not checked), or nothing for an empty field.
std::optional<std::string> typedEmoji(const std::string& typed);
// Why "Use" beside the field is grey: nothing typed.
std::optional<std::string_view> useNotYet(const std::string& typed);
std::string iconNote(const std::optional<MediaInfo>& icon);
std::string pictureButtonTitle(const std::optional<MediaInfo>& icon);

} // namespace velmorin::AvatarChoices
