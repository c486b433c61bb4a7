#pragma once
// What a name may be to be added to the buddy list: the one rule of the Add a Buddy sheet and of an add
// link handed over by another program, so that a name one of them takes the other takes too. Names are
// in every script; what no name holds is refused: controls, line and paragraph breaks, the characters
// that turn a text's direction round, and more than `longest` characters.
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::BuddyNameRule {

// Characters as a reader counts them (grapheme clusters), and the bytes those may take.
inline constexpr std::size_t longest = 32;
inline constexpr std::size_t longestBytes = 255;

enum class Verdict { addable, empty, notAName };

// The name as typed, judged after the blanks at either end are trimmed.
Verdict judge(std::string_view typed);
// The trimmed name when it is addable.
std::optional<std::string> addable(std::string_view typed);

} // namespace velmorin::BuddyNameRule
