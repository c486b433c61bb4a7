#pragma once
// What the chat-log browser shows, without a widget: the order of conversations and sections, the day
// rows, and the text of a day.
#include "clientkit/chatlogs/chat_log_reader.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::ChatLogsRules {

using Conversation = ChatLogReader::Conversation;

inline constexpr std::string_view title = "Chat Logs";
inline constexpr std::string_view emptyTitle = "No Chat Logs";
inline constexpr std::string_view emptySymbol = "text.bubble";
inline constexpr std::string_view refreshSymbol = "arrow.clockwise";
inline constexpr std::string_view refreshHelp = "Refresh";
inline constexpr std::string_view noKey = "This log is encrypted with a key that isn't on this computer.";

// By title lower-cased, in code-point order; equal titles keep the listing's order. The account plays
// no part.
std::vector<Conversation> ordered(std::vector<Conversation> conversations);

// One section per account, accounts in code-point order (case counts), rows in the order given.
struct Section {
    std::string account;
    std::vector<Conversation> rows;
    bool operator==(const Section&) const = default;
};
std::vector<Section> sections(const std::vector<Conversation>& conversations);

// Day files by file name, in code-point order: the oldest day first.
std::vector<std::string> orderedDays(std::vector<std::string> paths);
// The day a selection opens on: the latest.
std::optional<std::string> latestDay(const std::vector<std::string>& days);
// A day row: the file name without its extension, and its symbol.
std::string dayLabel(std::string_view path);
std::string_view daySymbol(std::string_view path);
bool isSealed(std::string_view path);

// The third column: the day's text, or for a sealed day that doesn't open, the sentence that says so.
std::string shownText(const std::optional<std::string>& read, std::string_view path);

} // namespace velmorin::ChatLogsRules
