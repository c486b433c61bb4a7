#pragma once
// What a name the member types into Add a Buddy may be. Names are in every script; what no name holds is
// refused: controls, line and paragraph breaks, the characters that turn a text's direction round, and
// more than `longest` characters. A link handed over by another program is stricter (LinkRules): a page
// can't offer a name that only looks like another.
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::BuddyNameRule {

// Characters as a reader counts them (grapheme clusters), and the bytes those may take.
inline constexpr std::size_t longest = 32;
inline constexpr std::size_t longestBytes = 255;

// `tooLong`: more than `longest` characters or `longestBytes` bytes; `notAName`: a character no name
// holds, or bytes that are no text.
enum class Verdict { addable, empty, tooLong, notAName };

// The name as typed, judged after the blanks at either end are trimmed.
Verdict judge(std::string_view typed);
// Why a name typed can't be added, in words for beside the field; nothing for a name that can be, or
// for an empty field, whose prompt says what it waits for.
std::optional<std::string> refusal(Verdict verdict);
// The trimmed name when it is addable.
std::optional<std::string> addable(std::string_view typed);

} // namespace velmorin::BuddyNameRule
