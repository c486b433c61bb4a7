#pragma once
// Client messages of profiles, the White Pages, Random Chat, blocking and buddy requests.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/message_policy.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct GetProfile {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &GetProfile::name)}; }
};

// A partial update: every field left out leaves that part of the profile as it is.
struct SetProfile {
    std::optional<std::string> about;
    std::optional<std::string> location;
    std::optional<std::vector<std::string>> interests;
    std::optional<bool> hideLastSeen;
    std::optional<bool> searchable;
    std::optional<bool> randomChat;
    std::optional<bool> hideFormerNames;
    std::optional<MessagePolicy> messagesFrom;
    std::optional<bool> requireAuthorization;
    // An ISO region code; empty when the member shows none.
    std::optional<std::string> country;
    std::optional<int64_t> newBadgeDays;

    static constexpr auto fields() {
        return Fields{field("about", &SetProfile::about),
                      field("location", &SetProfile::location),
                      field("interests", &SetProfile::interests),
                      field("hideLastSeen", &SetProfile::hideLastSeen),
                      field("searchable", &SetProfile::searchable),
                      field("randomChat", &SetProfile::randomChat),
                      field("hideFormerNames", &SetProfile::hideFormerNames),
                      field("messagesFrom", &SetProfile::messagesFrom),
                      field("requireAuthorization", &SetProfile::requireAuthorization),
                      field("country", &SetProfile::country),
                      field("newBadgeDays", &SetProfile::newBadgeDays)};
    }
};

// Optional on the wire, but this client always sends `onlineOnly`, false included.
struct SearchMembers {
    std::string text;
    std::optional<bool> onlineOnly;
    std::optional<std::string> country;

    static constexpr auto fields() {
        return Fields{field("text", &SearchMembers::text), field("onlineOnly", &SearchMembers::onlineOnly),
                      field("country", &SearchMembers::country)};
    }
};

struct RandomPartner {
    std::optional<std::string> interest;

    static constexpr auto fields() { return Fields{field("interest", &RandomPartner::interest)}; }
};

struct Block {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &Block::name)}; }
};

struct Unblock {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &Unblock::name)}; }
};

// `name` carries the requester's member number in decimal digits, not the screen name; this client
// always sends `addBack`, false included.
struct AnswerBuddyRequest {
    std::string name;
    bool accept = false;
    std::optional<bool> addBack;

    static constexpr auto fields() {
        return Fields{field("name", &AnswerBuddyRequest::name), field("accept", &AnswerBuddyRequest::accept),
                      field("addBack", &AnswerBuddyRequest::addBack)};
    }
};

// clang-format off
using PeopleCases = CaseList<
    Case<"getProfile", GetProfile>,
    Case<"setProfile", SetProfile>,
    Case<"searchMembers", SearchMembers>,
    Case<"randomPartner", RandomPartner>,
    Case<"block", Block>,
    Case<"unblock", Unblock>,
    Case<"answerBuddyRequest", AnswerBuddyRequest>>;
// clang-format on

} // namespace velmorin::client
