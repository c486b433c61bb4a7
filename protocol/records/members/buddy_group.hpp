#pragma once
// One group of the member's buddy list, its members in the group's order.
#include "protocol/records/coding/record.hpp"

#include <string>
#include <vector>

namespace velmorin {

struct BuddyGroup {
    OutsideWords name;
    std::vector<std::string> members;

    static constexpr auto fields() {
        return Fields{field("name", &BuddyGroup::name), field("members", &BuddyGroup::members)};
    }
};

} // namespace velmorin
