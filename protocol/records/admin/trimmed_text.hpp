#pragma once
// Trimming of texts the operators' records take from people.
#include <string>
#include <string_view>

namespace velmorin {

// The text without White_Space scalars (spaces, tabs and line breaks of every kind) at either end.
std::string trimmedWhiteSpace(std::string_view text);

} // namespace velmorin
