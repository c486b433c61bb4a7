#pragma once
// A page of a day as the chat-log browser shows it: each logged line read into its stamp, speaker and
// text by the log's own reader, the speaker on one line (cut when long, isolated, its controls shown as
// marks) and the text as a paragraph, drawn at most as long as the longest message; a system line the
// client wrote shows its words whole and each name in it on one line, cut, as the live log does. Every
// piece is written as the file holds it, so a copy of any part of the page gives the file's characters
// for it (ChatLogsRules::shownText of the page, for all of it).
#include "app/chatlogs/chat_logs_rules.hpp"

#include <string_view>

class QTextCursor;

namespace velmorin::DayDocument {

// The widest a day's header shows: the app's words and both names.
inline constexpr double headerShown = 720;

// `me` and `buddy` are the conversation's two sides, recognised as speakers however long.
void write(QTextCursor& cursor, const ChatLogsRules::DayPage& page, std::string_view path,
           std::string_view me, std::string_view buddy);

} // namespace velmorin::DayDocument
