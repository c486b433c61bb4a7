#pragma once
// The messages the server sends to an app service, one record per case: its greeting, answers to the
// service's requests, news about members and the server's own questions. The answers `ok`, `error` and
// `sent` are the chat protocol's own cases: a request is accepted or refused in the same words there.
#include "protocol/appservice/public_member.hpp"
#include "protocol/appservice/service_account.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::service_message {

// Lets argument lookup find the field-wise equality of records for the cases, so whole messages compare.
using velmorin::operator==;

// The greeting: the app the connection serves, the server's version text and the protocol it speaks.
struct ServiceWelcome {
    std::string app;
    std::string server;
    int64_t protocolVersion = 0;

    static constexpr auto fields() {
        return Fields{field("app", &ServiceWelcome::app), field("server", &ServiceWelcome::server),
                      field("protocolVersion", &ServiceWelcome::protocolVersion)};
    }
};

// The answer to `lookup`.
struct Account {
    ServiceAccount account;

    static constexpr auto fields() { return Fields{field("account", &Account::account)}; }
};

// The answer to `getMember`.
struct Member {
    PublicMember member;

    static constexpr auto fields() { return Fields{field("member", &Member::member)}; }
};

// The answer to `getBuddies`: the buddy list of the member with this number.
struct Buddies {
    int64_t number = 0;
    std::vector<BuddySummary> list;

    static constexpr auto fields() {
        return Fields{field("number", &Buddies::number), field("list", &Buddies::list)};
    }
};

// A member's account as it now is.
struct AccountChanged {
    ServiceAccount account;

    static constexpr auto fields() { return Fields{field("account", &AccountChanged::account)}; }
};

struct AccountDeleted {
    int64_t number = 0;

    static constexpr auto fields() { return Fields{field("number", &AccountDeleted::number)}; }
};

// A member's new presence, carried whole.
struct PresenceChanged {
    int64_t number = 0;
    Presence presence;

    static constexpr auto fields() {
        return Fields{field("number", &PresenceChanged::number),
                      field("presence", &PresenceChanged::presence)};
    }
};

// Only the news; the service asks with `getMember` when it wants the profile.
struct ProfileChanged {
    int64_t number = 0;

    static constexpr auto fields() { return Fields{field("number", &ProfileChanged::number)}; }
};

// A challenge to one of the app's games was accepted; the app answers with `challengeTable`. `rated` is
// absent when the challenge did not say whether the game counts.
struct ChallengeAccepted {
    std::string challenge;
    std::string game;
    std::vector<int64_t> players;
    std::optional<bool> rated;

    static constexpr auto fields() {
        return Fields{field("challenge", &ChallengeAccepted::challenge),
                      field("game", &ChallengeAccepted::game), field("players", &ChallengeAccepted::players),
                      field("rated", &ChallengeAccepted::rated)};
    }
};

// The server wants the records of member `number` against member `other`; the app answers with `record`.
struct RecordAsked {
    std::string ask;
    int64_t number = 0;
    int64_t other = 0;

    static constexpr auto fields() {
        return Fields{field("ask", &RecordAsked::ask), field("number", &RecordAsked::number),
                      field("other", &RecordAsked::other)};
    }
};

} // namespace velmorin::service_message
