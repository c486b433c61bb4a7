#pragma once
// How many lines a conversation, a room or a group chat keeps in memory, the rest being in the chat
// log: once it holds `keptLines + trimmedLines` the oldest `trimmedLines` go together, announced as a
// replacement, so that a flood of lines costs bounded memory and each line a bounded share of the copy.
#include "clientkit/session/records/chat_line.hpp"

#include <cstddef>
#include <iterator>
#include <vector>

namespace velmorin::KeptLines {

inline constexpr std::size_t keptLines = 500;
inline constexpr std::size_t trimmedLines = 250;

// Drops the oldest lines past the bound, keeping the newest `keptLines`; whether it did. Any kind of
// line a conversation keeps (chat lines, the operators' inbox messages) goes by the same rule.
template <class Line> bool trimmed(std::vector<Line>& lines) {
    if (lines.size() < keptLines + trimmedLines) {
        return false;
    }
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keptLines));
    return true;
}

} // namespace velmorin::KeptLines
