#pragma once
// The stored form of the buddy list's collapsed sections (the setting "collapsedGroups"): a compact
// JSON array of section keys. Older installations stored one name per line; that form still reads.
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::CollapsedSections {

// "/" is written as "\/" and control characters (NUL among them) as escapes; empty when a key is not
// valid UTF-8.
std::string encode(const std::vector<std::string>& keys);
// A JSON array of strings as it stands; anything else in the line form, without empty lines and
// without lines holding NUL.
std::vector<std::string> decode(std::string_view stored);

} // namespace velmorin::CollapsedSections
