/*
 * Turns server records into chat lines and merges them into a chat already in sequence order. A
 * merge first gives numbers to the member's waiting lines, then puts each new record in place by
 * binary search, while `Changes` notes which rows were touched. From those notes it reports the
 * narrowest difference that still describes the result, or a replacement when none does. The
 * searches rely on the order holding on entry, and `ids` must match the lines.
 */
#include "clientkit/session/records/group_chat_lines.hpp"

#include <algorithm>
#include <limits>

namespace velmorin::GroupChatLines {
namespace {

// A kind not named here still gives a line, as the sender's name, a colon and the record's text.
Sentence systemText(const GroupChatMessage& record) {
    const Sentence who = Sentence::outside(record.from);
    if (record.kind == GroupChatMessage::joined) {
        return who + " joined";
    }
    if (record.kind == GroupChatMessage::left) {
        return who + " left";
    }
    if (record.kind == GroupChatMessage::declined) {
        return who + " said no thanks";
    }
    if (record.kind == GroupChatMessage::invited) {
        return who + " invited " + (record.target ? Sentence::outside(*record.target) : "someone");
    }
    if (record.kind == GroupChatMessage::renamed) {
        return record.text.empty()
                   ? who + " cleared the chat's name"
                   : who + " named the chat \u201C" + Sentence::outside(record.text) + "\u201D";
    }
    return who + ": " + Sentence::outside(record.text);
}

} // namespace

ChatLine line(const GroupChatMessage& record) {
    const bool said = record.kind == GroupChatMessage::message;
    Sentence noted = said ? Sentence::outside(record.text) : systemText(record);
    ChatLine shown = ChatLine::make({.from = record.from,
                                     .text = std::move(noted.text),
                                     .kind = said ? ChatLine::Kind::message : ChatLine::Kind::system,
                                     .time = dateFromMilliseconds(record.at),
                                     .serverID = record.id,
                                     .style = said ? record.style : std::nullopt});
    shown.seq = record.seq;
    // Spans are kept only for wording the client wrote; a said message is wholly the sender's, so
    // it carries none.
    if (!said) {
        shown.outside = std::move(noted.spans);
    }
    return shown;
}

LineIDs idsOf(const std::vector<ChatLine>& lines) {
    LineIDs ids;
    for (const ChatLine& shown : lines) {
        if (shown.serverID) {
            ids.insert(*shown.serverID);
        }
    }
    return ids;
}

namespace {

using Lines = std::vector<ChatLine>;

// The order's key: a line without a number counts as the largest.
int64_t orderOf(const ChatLine& shown) {
    return shown.seq.value_or(std::numeric_limits<int64_t>::max());
}

// The two searches pass their arguments in opposite orders, `lower_bound` line first and
// `upper_bound` number first, hence a pair of comparators over the same key.
bool keyBefore(const ChatLine& shown, int64_t seq) {
    return orderOf(shown) < seq;
}

bool seqBefore(int64_t seq, const ChatLine& shown) {
    return seq < orderOf(shown);
}

// The changes of one merge, as rows of the lines after it.
class Changes {
public:
    explicit Changes(std::size_t before) : before_(before) {}

    void changed(std::size_t row) {
        first_ = std::min(first_.value_or(row), row);
        last_ = std::max(last_.value_or(row), row);
    }
    // A new line at `row` of `size` lines: one at the very end keeps every row's place; one among them
    // moves those after it by one, which tells as itself while it is the only change.
    void added(std::size_t row, std::size_t size) {
        if (row + 1 == size) {
            return;
        }
        // A second insertion, or one after a line was already appended, can't be told as a single
        // inserted row. With 10 lines before, an insertion that makes 12 means one was appended
        // earlier.
        if (insertedAt_ || size != before_ + 1) {
            moved_ = true;
        }
        insertedAt_ = row;
    }
    void moved() { moved_ = true; }

    Difference difference(std::size_t after) const {
        // An insertion stands alone only if no row changed and nothing was appended after it; this
        // also keeps changed rows, noted before the insertion, from being reported at outdated
        // places.
        if (moved_ || (insertedAt_ && (first_ || after != before_ + 1))) {
            return {.kind = Difference::Kind::replaced};
        }
        if (insertedAt_) {
            return {.kind = Difference::Kind::inserted, .insertedAt = static_cast<int>(*insertedAt_)};
        }
        Difference found{.kind = Difference::Kind::rows};
        if (first_) {
            found.changedFirst = static_cast<int>(*first_);
            found.changedLast = static_cast<int>(*last_);
        }
        // Without moves or insertions, growth can only be at the end: from 10 lines to 12, the new
        // ones start at row 10.
        if (after > before_) {
            found.appendedFirst = static_cast<int>(before_);
        }
        if (!found.changedFirst && !found.appendedFirst) {
            found.kind = Difference::Kind::none;
        }
        return found;
    }

private:
    std::size_t before_;
    std::optional<std::size_t> first_;
    std::optional<std::size_t> last_;
    bool moved_ = false;
    std::optional<std::size_t> insertedAt_;
};

// The member's line waiting under the record's id takes its number and moves to it, after the lines
// numbered as far.
void numberWaiting(Lines& lines, const GroupChatMessage& record, Changes& changes) {
    // Lines without a number count as the largest, so they form the tail and only that part is
    // searched for the id.
    const auto unnumbered =
        std::lower_bound(lines.begin(), lines.end(), std::numeric_limits<int64_t>::max(), keyBefore);
    const auto waiting = std::find_if(unnumbered, lines.end(), [&](const ChatLine& shown) {
        return !shown.seq && shown.serverID == record.id;
    });
    if (waiting == lines.end()) {
        return;
    }
    waiting->seq = record.seq;
    // The search stops short of the waiting line, whose new number may not fit where it stands. In
    // 1, 2, 5, none, a waiting line that takes 3 is rotated to the third row and 5 moves down by
    // one.
    const auto place = std::upper_bound(lines.begin(), waiting, record.seq, seqBefore);
    std::rotate(place, waiting, waiting + 1);
    if (place == waiting) {
        changes.changed(static_cast<std::size_t>(place - lines.begin()));
    } else {
        changes.moved();
    }
}

} // namespace

Difference merge(Lines& lines, LineIDs& ids, const std::vector<GroupChatMessage>& records) {
    Changes changes(lines.size());
    // The numbers first, as every record is merged at once: a line's own number comes before a new
    // record's claim to it.
    std::vector<const GroupChatMessage*> fresh;
    // If a waiting line gets 7 here and a new record under another id also has 7, the line keeps
    // it and the record is passed over below.
    for (const GroupChatMessage& record : records) {
        if (ids.contains(record.id)) {
            numberWaiting(lines, record, changes);
        } else {
            fresh.push_back(&record);
        }
    }
    for (const GroupChatMessage* record : fresh) {
        const auto equal = std::lower_bound(lines.begin(), lines.end(), record->seq, keyBefore);
        const auto place = std::upper_bound(equal, lines.end(), record->seq, seqBefore);
        // The numbers themselves are compared, not the order's keys, so a line without a number
        // never passes for one holding the largest value.
        const bool shown =
            std::any_of(equal, place, [&](const ChatLine& line) { return line.seq == record->seq; });
        // The id is added only once the number is found free, so a passed-over record leaves `ids`
        // alone; a failed insert means the same id came earlier in this batch.
        if (shown || !ids.insert(record->id).second) {
            continue;
        }
        // The row is taken before the insertion, which may invalidate `place`.
        const auto row = static_cast<std::size_t>(place - lines.begin());
        lines.insert(place, line(*record));
        changes.added(row, lines.size());
    }
    return changes.difference(lines.size());
}

// Looks through all the lines rather than trusting the last, which may be waiting without a
// number.
std::optional<int64_t> newestSeq(const std::vector<ChatLine>& lines) {
    std::optional<int64_t> newest;
    for (const ChatLine& shown : lines) {
        if (shown.seq && (!newest || *shown.seq > *newest)) {
            newest = shown.seq;
        }
    }
    return newest;
}

} // namespace velmorin::GroupChatLines
