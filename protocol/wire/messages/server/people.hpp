/*
 * Holds messages about other members as plain structs without behaviour. Each struct's fields()
 * pairs a text name with a member pointer, so generic record code can walk it. PeopleCases gives
 * the structs their case names and is joined into ServerCases. A new member therefore needs an
 * entry in fields(), and a new struct a row in the list.
 */
#pragma once
// Server messages of profiles, the White Pages, Random Chat, blocking and buddy requests.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/blocked_member.hpp"
#include "protocol/records/members/buddy_request.hpp"
#include "protocol/records/members/member_summary.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// Named apart from the Profile record it carries.
struct ProfileMessage {
    Profile info;

    static constexpr auto fields() { return Fields{field("info", &ProfileMessage::info)}; }
};

// At most MemberSummary::pageSize members; `more` when more matched than were sent.
struct SearchResults {
    std::vector<MemberSummary> list;
    bool more = false;

    static constexpr auto fields() {
        return Fields{field("list", &SearchResults::list), field("more", &SearchResults::more)};
    }
};

// Carries the same summary record as a search result, not a full Profile.
struct Partner {
    MemberSummary member;

    static constexpr auto fields() { return Fields{field("member", &Partner::member)}; }
};

// The member's whole block list.
struct Blocked {
    std::vector<BlockedMember> list;

    static constexpr auto fields() { return Fields{field("list", &Blocked::list)}; }
};

struct BuddyRequests {
    std::vector<BuddyRequest> list;

    static constexpr auto fields() { return Fields{field("list", &BuddyRequests::list)}; }
};

// `accepted` starts as false, so a default-built answer reads as a refusal until the field is set.
struct BuddyRequestAnswered {
    OutsideWords name;
    int64_t number = 0;
    bool accepted = false;

    static constexpr auto fields() {
        return Fields{field("name", &BuddyRequestAnswered::name),
                      field("number", &BuddyRequestAnswered::number),
                      field("accepted", &BuddyRequestAnswered::accepted)};
    }
};

// clang-format off
using PeopleCases = CaseList<
    Case<"profile", ProfileMessage>,
    Case<"searchResults", SearchResults>,
    Case<"partner", Partner>,
    Case<"blocked", Blocked>,
    Case<"buddyRequests", BuddyRequests>,
    Case<"buddyRequestAnswered", BuddyRequestAnswered>>;
// clang-format on

} // namespace velmorin::server
