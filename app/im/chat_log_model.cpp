/*
 * Keeps its own copy of a conversation's lines and brings it into step with the list it is handed,
 * through row removals, inserts and updates. linesAppended, linesInserted and linesChanged apply
 * an announced range directly, and fall back to setLines when their checks don't hold. setLines
 * resets only when the kept lines, once dropped ones are removed, form neither the start nor the
 * end of the new list. The rows of the first and last fromLog lines are cached, so a change must
 * renumber them or find them again.
 */
#include "app/im/chat_log_model.hpp"
#include "app/widgets/text/std_text.hpp"

#include <algorithm>

namespace velmorin {
namespace {

bool sameId(const ChatLine& a, const ChatLine& b) {
    return a.id == b.id;
}

// Whether `part` equals `whole` from `offset` on, by id.
bool sameIds(const std::vector<ChatLine>& part, const std::vector<ChatLine>& whole, std::size_t offset) {
    // `whole` must hold at least `offset` plus part.size() lines, as std::equal checks no bound
    // there. An empty `part` matches, so a first fill becomes an insert.
    return std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(offset), sameId);
}

// Where `lines` begin within `kept` when the oldest of `kept` went and the rest are `lines`' first
// (a conversation that dropped its oldest lines, perhaps taking new ones too).
std::optional<std::size_t> trimmedFront(const std::vector<ChatLine>& kept,
                                        const std::vector<ChatLine>& lines) {
    if (lines.empty() || kept.empty()) {
        return std::nullopt;
    }
    // Row 0 is left out of the search, so a result is at least 1 and the removed range is never
    // empty. Kept ids 1 2 3 4 against 3 4 5 give 2.
    const auto found = std::find_if(kept.begin() + 1, kept.end(),
                                    [&](const ChatLine& line) { return sameId(line, lines.front()); });
    const auto at = static_cast<std::size_t>(found - kept.begin());
    // The size test comes before std::equal, which would otherwise read past the end of `lines`.
    if (found == kept.end() || kept.size() - at > lines.size() ||
        !std::equal(found, kept.end(), lines.begin(), sameId)) {
        return std::nullopt;
    }
    return at;
}

} // namespace

void ChatLogModel::setLines(const std::vector<ChatLine>& lines) {
    // The oldest lines dropped go as removed rows: the rows that stay keep their layout.
    if (const std::optional<std::size_t> dropped = trimmedFront(lines_, lines)) {
        beginRemoveRows({}, 0, static_cast<int>(*dropped) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(*dropped));
        // An edge on a dropped row becomes empty: with two rows dropped, edge 1 goes and edge 5
        // becomes 3. findLogEdges finds the new one later, and the comparison at the end then
        // redraws its row.
        const auto shifted = [&](std::optional<int> row) {
            return row && *row >= static_cast<int>(*dropped)
                       ? std::optional<int>(*row - static_cast<int>(*dropped))
                       : std::nullopt;
        };
        firstFromLog_ = shifted(firstFromLog_);
        lastFromLog_ = shifted(lastFromLog_);
        endRemoveRows();
    }
    const std::optional<int> oldFirst = firstFromLog_;
    const std::optional<int> oldLast = lastFromLog_;
    const std::size_t before = lines_.size();
    if (lines.size() < before) {
        beginResetModel();
        lines_ = lines;
        findLogEdges();
        endResetModel();
        return;
    }
    const std::size_t added = lines.size() - before;
    std::size_t offset = 0;
    if (sameIds(lines_, lines, 0)) {
        offset = 0;
    } else if (sameIds(lines_, lines, added)) {
        offset = added;
    } else {
        beginResetModel();
        lines_ = lines;
        findLogEdges();
        endResetModel();
        return;
    }
    // Only what changed is copied: a long conversation gains one line at a time.
    std::vector<int> updated;
    for (std::size_t i = 0; i < before; ++i) {
        if (!(lines_[i] == lines[i + offset])) {
            lines_[i] = lines[i + offset];
            // Numbered as the rows will be after the insert, so these are announced only once it
            // is done.
            updated.push_back(static_cast<int>(i + offset));
        }
    }
    if (added > 0) {
        // With offset 0 the new lines go after the kept ones, otherwise before them: 3 kept and 5
        // handed over insert rows 3 to 4 or rows 0 to 1.
        const int first = offset == 0 ? static_cast<int>(before) : 0;
        beginInsertRows({}, first, first + static_cast<int>(added) - 1);
        const auto from = lines.begin() + (offset == 0 ? static_cast<std::ptrdiff_t>(before) : 0);
        lines_.insert(offset == 0 ? lines_.end() : lines_.begin(), from,
                      from + static_cast<std::ptrdiff_t>(added));
        // The edges are set before endInsertRows, so that a view asking edges() on that signal
        // gets the new answer.
        findLogEdges();
        endInsertRows();
    } else {
        findLogEdges();
    }
    for (const int row : updated) {
        changed(row);
    }
    // Rows that gained or lost the heading or the divider.
    const auto moved = [&](std::optional<int> old) {
        // Old edges are put into the new numbering before comparing, so a heading that merely slid
        // down with its row is not redrawn.
        return old ? std::optional<int>(*old + int(offset)) : old;
    };
    for (const std::optional<int> row : {moved(oldFirst), moved(oldLast), firstFromLog_, lastFromLog_}) {
        if (!row) {
            continue;
        }
        const ChatLogRow::Edges was{.firstFromLog = moved(oldFirst) == row,
                                    .lastFromLog = moved(oldLast) == row};
        // Adding the row to `updated` keeps it from being announced twice when it turns up again
        // among the four candidates, as when first and last are one row.
        if (was != edges(*row) && std::find(updated.begin(), updated.end(), *row) == updated.end()) {
            updated.push_back(*row);
            changed(*row);
        }
    }
}

void ChatLogModel::linesAppended(const std::vector<ChatLine>& lines, int first, int last) {
    if (first != rowCount() || last < first || last >= static_cast<int>(lines.size())) {
        setLines(lines);
        return;
    }
    const auto from = lines.begin() + first;
    const auto to = lines.begin() + last + 1;
    beginInsertRows({}, first, last);
    lines_.insert(lines_.end(), from, to);
    endInsertRows();
    // Lines read back from the chat log come first; a live line moves no edge.
    if (std::any_of(from, to, [](const ChatLine& line) { return line.fromLog; })) {
        moveLogEdges();
    }
}

void ChatLogModel::linesInserted(const std::vector<ChatLine>& lines, int first, int last) {
    const auto count = static_cast<std::size_t>(last - first + 1);
    // In step when the rows around the new ones are the same lines: else the whole is read.
    const bool inStep =
        first >= 0 && last >= first && first <= rowCount() && lines.size() == lines_.size() + count &&
        (first == 0 ||
         sameId(lines_[static_cast<std::size_t>(first) - 1], lines[static_cast<std::size_t>(first) - 1])) &&
        (first == rowCount() ||
         sameId(lines_[static_cast<std::size_t>(first)], lines[static_cast<std::size_t>(last) + 1]));
    if (!inStep) {
        setLines(lines);
        return;
    }
    const auto from = lines.begin() + first;
    const auto to = lines.begin() + last + 1;
    beginInsertRows({}, first, last);
    lines_.insert(lines_.begin() + first, from, to);
    const auto shifted = [&](std::optional<int> row) {
        // An insert at an edge's row pushes that edge down: edges 2 and 4 become 4 and 6 when two
        // rows go in at 2.
        return row && *row >= first ? std::optional<int>(*row + static_cast<int>(count)) : row;
    };
    firstFromLog_ = shifted(firstFromLog_);
    lastFromLog_ = shifted(lastFromLog_);
    endInsertRows();
    // The edges moved with their rows; only a line read back from the chat log may move one further.
    if (std::any_of(from, to, [](const ChatLine& line) { return line.fromLog; })) {
        moveLogEdges();
    }
}

void ChatLogModel::linesChanged(const std::vector<ChatLine>& lines, int first, int last) {
    if (lines.size() != lines_.size() || first < 0 || last < first || last >= rowCount()) {
        setLines(lines);
        return;
    }
    bool fromLogMoved = false;
    for (int row = first; row <= last; ++row) {
        const auto at = static_cast<std::size_t>(row);
        fromLogMoved = fromLogMoved || lines_[at].fromLog != lines[at].fromLog;
        lines_[at] = lines[at];
    }
    emit dataChanged(index(first), index(last));
    // The edges depend on fromLog alone, so other changes leave out the scan over all the lines.
    if (fromLogMoved) {
        moveLogEdges();
    }
}

// Compares old and new edges in the same numbering, so a caller that shifts rows must have shifted
// both edges first. A last edge going from 4 to 7 redraws rows 4 and 7; a row whose edges stay the
// same is left alone.
void ChatLogModel::moveLogEdges() {
    const std::optional<int> oldFirst = firstFromLog_;
    const std::optional<int> oldLast = lastFromLog_;
    findLogEdges();
    for (const std::optional<int> row : {oldFirst, oldLast, firstFromLog_, lastFromLog_}) {
        if (!row) {
            continue;
        }
        const ChatLogRow::Edges was{.firstFromLog = oldFirst == row, .lastFromLog = oldLast == row};
        if (was != edges(*row)) {
            changed(*row);
        }
    }
}

ChatLogRow::Edges ChatLogModel::edges(int row) const {
    // An empty optional equals no row, so without fromLog lines both flags are false.
    return {.firstFromLog = firstFromLog_ == row, .lastFromLog = lastFromLog_ == row};
}

int ChatLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ChatLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return OutsideText::sent(line(index.row()).text);
}

void ChatLogModel::findLogEdges() {
    firstFromLog_.reset();
    lastFromLog_.reset();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].fromLog) {
            if (!firstFromLog_) {
                firstFromLog_ = static_cast<int>(i);
            }
            lastFromLog_ = static_cast<int>(i);
        }
    }
}

void ChatLogModel::changed(int row) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

} // namespace velmorin
