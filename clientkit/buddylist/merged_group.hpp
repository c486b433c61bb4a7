#pragma once
// A buddy-list section: a service group merged with the outside groups of the same name (letter case
// aside), and the rule that merges the group names.
#include "clientkit/buddylist/list_row.hpp"
#include "protocol/records/members/buddy_group.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct MergedGroup {
    struct ServiceGroup {
        BuddyGroup group;
        int64_t index = 0;
    };

    explicit MergedGroup(std::string name) : name(std::move(name)) {}

    std::string name;
    // Absent for a section of outside groups only, and for the stand-in section of a member without groups.
    std::optional<ServiceGroup> velmorin;
    bool isVelmorin = false;
    std::vector<ListRow> rows;
    int64_t total = 0;
};

namespace MergedGroups {
// Names in the order of their first occurrence, each spelt as it first occurs; names equal under case
// folding are one.
std::vector<std::string> names(const std::vector<std::vector<std::string>>& lists);
// Group and section names compare by full case folding, bound to no locale.
bool sameName(std::string_view a, std::string_view b);
} // namespace MergedGroups

} // namespace velmorin
