#pragma once
// Line breaks inside a logged text. A reader may split a day file at any line-break character, so a
// text or name that holds one is written with a TAB after each break, and a read line that begins with
// TAB continues the one before: nobody can forge a line of the log from inside a message. A body keeps
// each break as it was sent, so the line reads back exactly as it was written.
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::LineBreaks {

// The length in bytes of the break that begins at `at` (LF, VT, FF, CR, NEL, LINE SEPARATOR,
// PARAGRAPH SEPARATOR; CR LF is one break), or 0.
std::size_t breakAt(std::string_view text, std::size_t at);

// The text with each break written as LF + TAB.
std::string continued(std::string_view text);
// The text with each break kept as it is and followed by TAB.
std::string marked(std::string_view text);
// A continued or marked text back to the one written: the TAB after each break taken out.
std::string uncontinued(std::string_view text);

// A name in a day file's header, written so that the header stays one line of the file: each break
// character and each backslash as an escape (\u2028, \n, \\); nothing else changes.
std::string inHeader(std::string_view name);
// A header line as read back: the escapes of inHeader undone. An older header, whose names' breaks
// were continued, comes back with them as LF.
std::string headerRead(std::string_view line);

// The logged lines of a text: split at every break, empty pieces dropped, and a piece beginning with
// TAB joined to the one before by the break between them, so each logged line comes back as it was
// written.
std::vector<std::string> lines(std::string_view text);

} // namespace velmorin::LineBreaks
