#pragma once
// Server messages of the buddy list and instant messages.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

struct Sent {
    std::string id;
    int64_t at = 0;
    std::optional<bool> stored;

    static constexpr auto fields() {
        return std::tuple{field("id", &Sent::id), field("at", &Sent::at), field("stored", &Sent::stored)};
    }
};

struct Buddies {
    std::vector<Presence> list;

    static constexpr auto fields() { return std::tuple{field("list", &Buddies::list)}; }
};

struct PresenceMessage {
    Presence buddy;

    static constexpr auto fields() { return std::tuple{field("buddy", &PresenceMessage::buddy)}; }
};

struct Typing {
    std::string from;
    bool isTyping = false;

    static constexpr auto fields() {
        return std::tuple{field("from", &Typing::from), field("isTyping", &Typing::isTyping)};
    }
};

// clang-format off
using BuddyListCases = CaseList<
    Case<"sent", Sent>,
    Case<"buddies", Buddies>,
    Case<"presence", PresenceMessage>,
    Case<"typing", Typing>>;
// clang-format on

} // namespace velmorin::server
