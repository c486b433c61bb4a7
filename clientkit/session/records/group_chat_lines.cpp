#include "clientkit/session/records/group_chat_lines.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace velmorin::GroupChatLines {
namespace {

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
    if (!said) {
        shown.outside = std::move(noted.spans);
    }
    return shown;
}

std::vector<ChatLine> merged(std::vector<ChatLine> existing, const std::vector<GroupChatMessage>& records) {
    std::set<std::string> known;
    for (const ChatLine& shown : existing) {
        if (shown.serverID) {
            known.insert(*shown.serverID);
        }
    }
    std::vector<ChatLine> fresh;
    for (const GroupChatMessage& record : records) {
        if (!known.contains(record.id)) {
            fresh.push_back(line(record));
            continue;
        }
        const auto waiting = std::find_if(existing.begin(), existing.end(), [&](const ChatLine& shown) {
            return shown.serverID == record.id && !shown.seq;
        });
        if (waiting != existing.end()) {
            waiting->seq = record.seq;
        }
    }
    // A record repeated within one page, or a number already shown under another id, is shown once.
    std::set<int64_t> numbered;
    for (const ChatLine& shown : existing) {
        if (shown.seq) {
            numbered.insert(*shown.seq);
        }
    }
    std::set<std::string> added;
    for (ChatLine& shown : fresh) {
        if (numbered.insert(*shown.seq).second && added.insert(*shown.serverID).second) {
            existing.push_back(std::move(shown));
        }
    }
    std::stable_sort(existing.begin(), existing.end(), [](const ChatLine& a, const ChatLine& b) {
        constexpr int64_t last = std::numeric_limits<int64_t>::max();
        return a.seq.value_or(last) < b.seq.value_or(last);
    });
    return existing;
}

std::optional<std::size_t> appendedAt(const std::vector<ChatLine>& existing,
                                      const std::vector<GroupChatMessage>& records) {
    if (records.size() != 1) {
        return std::nullopt;
    }
    const GroupChatMessage& record = records.front();
    std::size_t at = existing.size();
    while (at > 0 && !existing[at - 1].seq) {
        --at;
    }
    if (at > 0 && *existing[at - 1].seq >= record.seq) {
        return std::nullopt;
    }
    const bool known = std::any_of(existing.begin(), existing.end(),
                                   [&](const ChatLine& shown) { return shown.serverID == record.id; });
    return known ? std::nullopt : std::optional<std::size_t>(at);
}

Difference difference(const std::vector<ChatLine>& before, const std::vector<ChatLine>& after) {
    if (after.size() < before.size()) {
        return {.kind = Difference::Kind::replaced};
    }
    Difference found{.kind = Difference::Kind::rows};
    for (std::size_t row = 0; row < before.size(); ++row) {
        if (before[row].id != after[row].id) {
            return {.kind = Difference::Kind::replaced};
        }
        if (!(before[row] == after[row])) {
            found.changedFirst = found.changedFirst.value_or(static_cast<int>(row));
            found.changedLast = static_cast<int>(row);
        }
    }
    if (after.size() > before.size()) {
        found.appendedFirst = static_cast<int>(before.size());
    }
    if (!found.changedFirst && !found.appendedFirst) {
        found.kind = Difference::Kind::none;
    }
    return found;
}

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
