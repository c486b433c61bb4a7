#pragma once
// The conversations whose window the session would have opened on its own but did not, because
// enough were open already: one-to-one talks by key and group chats by id, each ordered by when its
// latest news came, so that the member can be offered the newest first. Adding, finding and removing
// one costs the logarithm of how many wait, however many that is.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin {

struct WaitingConversation {
    enum class Kind { im, groupChat, outsideIM };

    Kind kind = Kind::im;
    // An IM's conversation key, a group chat's id, or an outside network's IM window's name (the
    // account's id and the buddy's key).
    std::string key;
    // The other member's name as their latest news gave it, for an IM: what the conversation is listed
    // by while its lines may be only in the chat log. Not part of what the conversation is; nor are
    // the two below.
    std::string name;
    // For an outside IM: the network it came over, as its window's title names it. Whether the sender
    // was on the buddy list (that account's, for an outside IM) when the news came.
    std::string network;
    bool buddy = false;

    // A party the member never listed: kept by the one keeping rule.
    bool stranger() const { return kind != Kind::groupChat && !buddy; }

    auto operator<=>(const WaitingConversation& other) const {
        return std::tie(kind, key) <=> std::tie(other.kind, other.key);
    }
    bool operator==(const WaitingConversation& other) const { return kind == other.kind && key == other.key; }
};

class WaitingConversations {
public:
    WaitingConversations() = default;
    // A copy's turns lead to its own conversations.
    WaitingConversations(const WaitingConversations& other);
    WaitingConversations& operator=(const WaitingConversations& other);
    WaitingConversations(WaitingConversations&&) noexcept = default;
    WaitingConversations& operator=(WaitingConversations&&) noexcept = default;

    // Adds the conversation, or makes it the newest (under the name given now) when it already waits.
    // True when it was not waiting.
    bool add(const WaitingConversation& conversation);
    // True when it was waiting.
    bool remove(const WaitingConversation& conversation);
    // The conversation waits on under another key, in its place; one already waiting under that key
    // keeps the newer of the two places. True when it was waiting.
    bool rename(const WaitingConversation& from, const WaitingConversation& to);
    bool contains(const WaitingConversation& conversation) const { return turns_.contains(conversation); }
    // The name a waiting IM is listed by, as it was sent, when the conversation under `key` waits.
    std::optional<std::string> listedName(const std::string& key) const {
        const auto found =
            turns_.find(WaitingConversation{.kind = WaitingConversation::Kind::im, .key = key});
        return found != turns_.end() ? std::optional(found->first.name) : std::nullopt;
    }
    bool empty() const { return turns_.empty(); }
    std::size_t size() const { return turns_.size(); }
    // How many waiting are strangers', and the one of them with the oldest news.
    std::size_t strangers() const { return strangersByTurn_.size(); }
    std::optional<WaitingConversation> oldestStranger() const {
        return strangersByTurn_.empty() ? std::nullopt
                                        : std::optional(strangersByTurn_.begin()->second->first);
    }
    // The newest news first.
    std::vector<WaitingConversation> newestFirst() const;

    // The same conversations in the same order; how they came to be ordered does not count.
    bool operator==(const WaitingConversations& other) const;

private:
    using Turns = std::map<WaitingConversation, uint64_t>;
    // Each conversation once, by what it is, with its turn; the turns lead back to it, so that a flood of
    // waiting strangers holds each name once.
    Turns turns_;
    std::map<uint64_t, Turns::const_iterator> byTurn_;
    // The strangers' among them.
    std::map<uint64_t, Turns::const_iterator> strangersByTurn_;
    uint64_t nextTurn_ = 0;

    void place(Turns::const_iterator turn);
    void unplace(Turns::const_iterator turn);
};

} // namespace velmorin
