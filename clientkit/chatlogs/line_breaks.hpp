#pragma once
// Line breaks inside a logged text. The reader splits a day file at every line-break character, so a
// text or name that holds one is written with each break as LF followed by TAB, and a read line that
// begins with TAB continues the one before: nobody can forge a line of the log from inside a message.
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::LineBreaks {

// The length in bytes of the break that begins at `at` (LF, VT, FF, CR, NEL, LINE SEPARATOR,
// PARAGRAPH SEPARATOR; CR LF is one break), or 0.
std::size_t breakAt(std::string_view text, std::size_t at);

// The text with each break written as LF + TAB.
std::string continued(std::string_view text);
// A continued text back to one with plain LF breaks.
std::string uncontinued(std::string_view text);

// A name in a day file's header, written so that the header stays one line of the file: each break
// character and each backslash as an escape (\u2028, \n, \\); nothing else changes.
std::string inHeader(std::string_view name);
// A header line as read back: the escapes of inHeader undone. An older header, whose names' breaks
// were continued, comes back with them as LF.
std::string headerRead(std::string_view line);

// The logged lines of a text: split at every break, empty pieces dropped, and a piece beginning with
// TAB joined to the one before as LF + the piece, so each logged line comes back as it was written.
std::vector<std::string> lines(std::string_view text);

} // namespace velmorin::LineBreaks
