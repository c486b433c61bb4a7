#pragma once
// What the chat-log browser shows, without a widget: the order of conversations and sections, the day
// rows, and the text of a day.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/chatlogs/chat_log_reader.hpp"

#include <map>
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
inline constexpr std::string_view unopenedLine = "[This line couldn't be opened.]";
inline constexpr std::string_view earlier = "Earlier";
inline constexpr std::string_view later = "Later";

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

// Day files' names in code-point order: the oldest day first.
std::vector<std::string> orderedDays(std::vector<std::string> names);
// The days of a conversation kept in several folders (Conversation::alsoIn), each folder's names as
// listed: all of them in the order orderedDays() gives, a day in more than one folder once; with the
// folder each is in, by its place in the list, and for a day in more than one the others, in the
// folders' order (by its row).
struct Days {
    std::vector<std::string> names;
    std::vector<std::size_t> in;
    std::map<std::size_t, std::vector<std::size_t>> alsoIn;
    bool operator==(const Days&) const = default;
};
Days mergedDays(const std::vector<std::vector<std::string>>& byFolder);
// The row of the day a selection opens on: the latest.
std::optional<std::size_t> latestDay(const std::vector<std::string>& days);
// A day row: the file name without its extension, and its symbol (of a day file's name or path).
std::string dayLabel(std::string_view path);
// Whether the days are with more than one account, those logged with none counting as one: the lines of
// each account under a name have day files of their own, told apart in the rows only where it matters.
bool namesAccounts(const std::vector<std::string>& days);
// A day row's words: its date; or, where the days name accounts, a day with an account's lines shows
// whom they are with, named as the IM window names its account ("2026-03-07  Hedy  #4546"), so that
// another account's lines under the buddy's name never pass for the buddy's.
Sentence dayRow(std::string_view name, std::string_view conversation, bool namesAccounts);
std::string_view daySymbol(std::string_view path);
bool isSealed(std::string_view path);

// The third column: the page's text, a sealed line that doesn't open standing as `unopenedLine`; for a
// sealed day that can't be opened here, the sentence that says so.
using DayPage = ChatLogReader::DayPage;
std::string shownText(const DayPage& page, std::string_view path);
// Below the text: where the page stands in the day ("Page 2 of 7"; nothing for a day of one page), and
// what was left out.
std::string pageLabel(const DayPage& page);
std::string notes(const DayPage& page);
bool hasEarlier(const DayPage& page);
bool hasLater(const DayPage& page);

} // namespace velmorin::ChatLogsRules
