/*
 * Cuts a chat's lines to the newest 500 once 750 are held; at 749 nothing goes.
 */
#include "clientkit/session/records/kept_lines.hpp"

namespace velmorin::KeptLines {

bool trimmed(std::vector<ChatLine>& lines) {
    if (lines.size() < keptLines + trimmedLines) {
        return false;
    }
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(keptLines));
    return true;
}

} // namespace velmorin::KeptLines
