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

// The value of the first `name=` item of an address's query as the server sent it: a well-formed %XX
// and a '+' are read, any other byte is kept as it came, so that a name the server didn't %-encode
// (spaces, letters beyond ASCII) still reads. None when the query has no such item or it is empty.
std::optional<std::string> queryValue(std::string_view address, std::string_view name);
// The address made safe to stand in an HTTP request line: every byte that a request target can't carry
// as it is (controls, spaces, bytes beyond ASCII, a '%' that starts no escape, and the like) is
// %-encoded, so that nothing the server wrote can end the line or add one.
std::string requestTarget(std::string_view address);

} // namespace velmorin::toc_text
