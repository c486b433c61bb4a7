#pragma once
// How a room message picks its balloon: a leading "^" makes a sticky note, "!" a shout and ":" a
// thought, unless the message starts with an emoticon such as ":)" or "^_^".
#include "clientkit/session/records/balloon_kind.hpp"
#include "protocol/records/text/text_style.hpp"

#include <optional>

#include <string>
#include <string_view>

namespace velmorin::Balloon {

struct Parsed {
    Kind kind = Kind::say;
    // What the balloon shows: the text without its marker, trimmed of spaces and tabs.
    std::string text;
};

Parsed parse(std::string_view text);

// A kind by exactly its word ("say", "sticky", "shout", "think"), and back.
std::optional<Kind> kindNamed(std::string_view word);
std::string_view wordOf(Kind kind);

// The message's style moved back over what the marker cut off the front, so that its spans stay on
// the same characters of the shown text.
std::optional<TextStyle> shownStyle(std::string_view text, std::string_view shown,
                                    const std::optional<TextStyle>& style);

} // namespace velmorin::Balloon
