#pragma once
// The member's own text style, kept in the settings: the font, size and colour that every message the
// member sends carries. Nothing is held here; every read goes to the settings, so a change made in the
// format bar applies to the very next message.
#include "protocol/records/text/text_style.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace velmorin {

class UserDefaults;

namespace FormattingSettings {

namespace Keys {
inline constexpr std::string_view font = "format.font";
inline constexpr std::string_view size = "format.size";
inline constexpr std::string_view color = "format.color";
inline constexpr std::string_view highlight = "format.highlight";
inline constexpr std::string_view showOthers = "format.showOthers";
} // namespace Keys

// One entry of the format bar's font or size menu: the style word and what the menu shows for it.
struct Choice {
    std::string_view id;
    std::string_view label;
};

inline constexpr std::array<Choice, 5> fontNames{{
    {"sans", "Classic"},
    {"serif", "Serif"},
    {"comic", "Comic"},
    {"mono", "Typewriter"},
    {"script", "Handwriting"},
}};

inline constexpr std::array<Choice, 5> sizeNames{{
    {"small", "Small"},
    {"normal", "Normal"},
    {"large", "Large"},
    {"larger", "Larger"},
    {"huge", "Huge"},
}};

// Font, size and colour as stored, cleaned: defaults and unknown words dropped; absent when nothing
// is left, so a member who never touched the format bar sends no style at all.
std::optional<TextStyle> myStyle(const UserDefaults& defaults);
// The style of one outgoing message: the member's own style with the compose field's spans, made
// valid for the text.
std::optional<TextStyle> myStyle(const UserDefaults& defaults, const std::vector<TextStyle::Span>& spans,
                                 std::string_view text);

} // namespace FormattingSettings
} // namespace velmorin
