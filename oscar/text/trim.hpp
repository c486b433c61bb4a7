#pragma once
// The trims the outside-network engines apply to what the member types.
#include <string>
#include <string_view>

namespace velmorin::text_trim {

// Unicode white space, line breaks included.
std::string whitespaceAndNewlines(std::string_view text);
// Tabs and space separators (general category Zs); line breaks stay.
std::string spaceSeparators(std::string_view text);
// Only the characters listed.
std::string characters(std::string_view text, std::string_view set);

} // namespace velmorin::text_trim
