/*
 * Keeps each waiting conversation in one map with a turn number, while two further maps lead from
 * turn numbers back into it, one for all of them and one for strangers. A waiting entry is changed
 * by taking it out of the turn maps, altering it and placing it again, because those maps are
 * keyed by the number being changed. Turns come from a growing counter, so no two entries share
 * one.
 */
#include "clientkit/session/records/waiting_conversations.hpp"

#include <algorithm>

namespace velmorin {

WaitingConversations::WaitingConversations(const WaitingConversations& other)
    : turns_(other.turns_), nextTurn_(other.nextTurn_) {
    for (auto turn = turns_.cbegin(); turn != turns_.cend(); ++turn) {
        place(turn);
    }
}

void WaitingConversations::place(Turns::const_iterator turn) {
    byTurn_.emplace(turn->second, turn);
    if (turn->first.stranger()) {
        strangersByTurn_.emplace(turn->second, turn);
    }
}

void WaitingConversations::unplace(Turns::const_iterator turn) {
    byTurn_.erase(turn->second);
    // The turn of a buddy or a group chat is not in this map, and erasing an absent key does
    // nothing.
    strangersByTurn_.erase(turn->second);
}

WaitingConversations& WaitingConversations::operator=(const WaitingConversations& other) {
    if (this != &other) {
        *this = WaitingConversations(other);
    }
    return *this;
}

bool WaitingConversations::add(const WaitingConversation& conversation) {
    const auto found = turns_.find(conversation);
    if (found == turns_.end()) {
        place(turns_.emplace(conversation, nextTurn_).first);
        ++nextTurn_;
        return true;
    }
    unplace(found);
    // The name is not part of what the conversation is: the newest news's name replaces it in place.
    auto node = turns_.extract(found);
    // The map orders by kind and key alone, so changing these three cannot misplace the node.
    node.key().name = conversation.name;
    node.key().network = conversation.network;
    node.key().buddy = conversation.buddy;
    // With A at 0 and B at 1, adding A again gives it 2, ahead of B.
    node.mapped() = nextTurn_++;
    place(turns_.insert(std::move(node)).position);
    return false;
}

bool WaitingConversations::remove(const WaitingConversation& conversation) {
    const auto found = turns_.find(conversation);
    if (found == turns_.end()) {
        return false;
    }
    unplace(found);
    turns_.erase(found);
    return true;
}

bool WaitingConversations::rename(const WaitingConversation& from, const WaitingConversation& to) {
    const auto found = turns_.find(from);
    // Equality looks at kind and key, so a new name alone changes nothing here and still returns
    // true.
    if (found == turns_.end() || from == to) {
        return found != turns_.end();
    }
    uint64_t turn = found->second;
    // The renamed one stays what it was: a buddy's or a stranger's.
    WaitingConversation renamed = to;
    renamed.buddy = found->first.buddy;
    unplace(found);
    turns_.erase(found);
    if (const auto there = turns_.find(renamed); there != turns_.end()) {
        unplace(there);
        // Turns 3 and 5 merge into 5; the entry already there is dropped, its name and buddy mark
        // with it.
        turn = std::max(turn, there->second);
        turns_.erase(there);
    }
    place(turns_.emplace(renamed, turn).first);
    return true;
}

std::vector<WaitingConversation> WaitingConversations::newestFirst() const {
    std::vector<WaitingConversation> ordered;
    ordered.reserve(byTurn_.size());
    for (auto turn = byTurn_.rbegin(); turn != byTurn_.rend(); ++turn) {
        ordered.push_back(turn->second->first);
    }
    return ordered;
}

bool WaitingConversations::operator==(const WaitingConversations& other) const {
    return std::equal(byTurn_.begin(), byTurn_.end(), other.byTurn_.begin(), other.byTurn_.end(),
                      [](const auto& a, const auto& b) { return a.second->first == b.second->first; });
}

} // namespace velmorin
