#pragma once
// The trims the outside-network engines apply to what the member types.
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::text_trim {

// Unicode white space, line breaks included.
std::string whitespaceAndNewlines(std::string_view text);
// Tabs and space separators (general category Zs); line breaks stay.
std::string spaceSeparators(std::string_view text);
// Only the characters listed.
std::string characters(std::string_view text, std::string_view set);
// No text for one that is blank once trimmed of white space and line breaks.
std::optional<std::string> nonBlank(std::optional<std::string> text);

} // namespace velmorin::text_trim
