#pragma once
// The sentences the client writes itself as system lines ("Ada has joined the room"), as the logs hold
// them: the client's words with outside text among them, joined, with nothing left of where the outside
// pieces stood. Read back by their shapes, a logged line names its pieces again, so that the chat-log
// browser shows each on one line, cut, as the live log does (sentence.hpp). A line of a shape not
// here names none: it is all the client's words.
#include "protocol/records/sentence.hpp"

#include <string_view>
#include <vector>

namespace velmorin::SystemLineShapes {

// Where the outside pieces of a logged system line's text (after "*** ") stand; none for an unknown shape.
std::vector<TextSpan> outsidePieces(std::string_view text);

} // namespace velmorin::SystemLineShapes
