#pragma once
// Blanks around typed names and codes: the tab and every space separator. Line breaks are not blanks,
// so a text that holds one keeps it.
#include <string>
#include <string_view>

namespace velmorin::unicode {

bool isBlank(char32_t scalar);
// The text without blanks at either end; a text of blanks only gives the empty text.
std::string trimmedBlanks(std::string_view text);

} // namespace velmorin::unicode
