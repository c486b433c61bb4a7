/*
 * Holds one member's search entry as plain data, and fields() ties each data member to its key.
 * The optional members can be left out of a record, while the others start from an empty, zero or
 * value-initialised state.
 */
#pragma once
// One member as member search and Random Chat show them.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct MemberSummary {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    // The braces value-initialise it, so a record built in code does not start with an
    // indeterminate status.
    Status status{};
    OutsideWords location;
    std::vector<std::string> interests;
    int64_t memberSince = 0;
    std::optional<std::string> country;
    // Three states: absent says nothing either way, which is not the same as false.
    std::optional<bool> newMember;

    // The most members one search returns.
    static constexpr int64_t pageSize = 50;

    static constexpr auto fields() {
        return Fields{
            field("name", &MemberSummary::name),
            field("number", &MemberSummary::number),
            field("avatar", &MemberSummary::avatar),
            field("status", &MemberSummary::status),
            field("location", &MemberSummary::location),
            field("interests", &MemberSummary::interests),
            field("memberSince", &MemberSummary::memberSince),
            field("country", &MemberSummary::country),
            field("newMember", &MemberSummary::newMember),
        };
    }
};

} // namespace velmorin
