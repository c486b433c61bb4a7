#include "clientkit/session/records/waiting_conversations.hpp"

#include <algorithm>

namespace velmorin {

bool WaitingConversations::add(const WaitingConversation& conversation) {
    const auto [found, added] = turns_.try_emplace(conversation, nextTurn_);
    if (!added) {
        byTurn_.erase(found->second);
        found->second = nextTurn_;
    }
    byTurn_.emplace(nextTurn_++, conversation);
    return added;
}

bool WaitingConversations::remove(const WaitingConversation& conversation) {
    const auto found = turns_.find(conversation);
    if (found == turns_.end()) {
        return false;
    }
    byTurn_.erase(found->second);
    turns_.erase(found);
    return true;
}

bool WaitingConversations::rename(const WaitingConversation& from, const WaitingConversation& to) {
    const auto found = turns_.find(from);
    if (found == turns_.end() || from == to) {
        return found != turns_.end();
    }
    uint64_t turn = found->second;
    byTurn_.erase(turn);
    turns_.erase(found);
    if (const auto there = turns_.find(to); there != turns_.end()) {
        byTurn_.erase(there->second);
        turn = std::max(turn, there->second);
        turns_.erase(there);
    }
    turns_.emplace(to, turn);
    byTurn_.emplace(turn, to);
    return true;
}

std::vector<WaitingConversation> WaitingConversations::newestFirst() const {
    std::vector<WaitingConversation> ordered;
    ordered.reserve(byTurn_.size());
    for (auto turn = byTurn_.rbegin(); turn != byTurn_.rend(); ++turn) {
        ordered.push_back(turn->second);
    }
    return ordered;
}

bool WaitingConversations::operator==(const WaitingConversations& other) const {
    return std::equal(byTurn_.begin(), byTurn_.end(), other.byTurn_.begin(), other.byTurn_.end(),
                      [](const auto& a, const auto& b) { return a.second == b.second; });
}

} // namespace velmorin
