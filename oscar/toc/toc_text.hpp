#pragma once
// Small text tools of the TOC engine: fields of server lines, numbers, and the arguments of commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::toc_text {

// Splits at colons into at most `limit` fields, the last keeping any further colons; empty fields kept.
std::vector<std::string> fields(std::string_view text, std::size_t limit = SIZE_MAX);
std::optional<int64_t> integer(std::string_view text);
// Whether a name can stand bare, unquoted, in a command: nothing that would end or shift an argument.
bool isBareSafe(std::string_view name);
// Whether a name can go into a buddy-list block, whose entries are separated by line feeds.
bool isBlockSafe(std::string_view name);
std::string quoted(std::string_view argument);
std::string asciiLowered(std::string_view text);

} // namespace velmorin::toc_text
