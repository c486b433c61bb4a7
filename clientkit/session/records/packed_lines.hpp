#pragma once
// Chat lines packed into one string of bytes: how a conversation nobody sees keeps its lines when the
// chat log can't give them back, at a few bytes over its texts instead of a line's full form. Every
// field goes through ChatLine's field table, so a field added there is packed with no change here.
#include "clientkit/session/records/chat_line.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace velmorin::PackedLines {

std::string packed(const std::vector<ChatLine>& lines);
// The lines packed() was given, equal field for field. Bytes it didn't make give the lines read whole
// before the first that doesn't read.
std::vector<ChatLine> unpacked(std::string_view bytes);

} // namespace velmorin::PackedLines
