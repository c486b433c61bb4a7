#pragma once
// A room's co-owners, the people allowed in while it is locked, and the people removed from it.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmorin {

struct RoomPeople {
    std::vector<std::string> coOwners;
    std::vector<std::string> allowed;
    // Screen name to the time the server attaches to the removal.
    std::map<std::string, int64_t> removed;

    static constexpr auto fields() {
        return Fields{field("coOwners", &RoomPeople::coOwners), field("allowed", &RoomPeople::allowed),
                      field("removed", &RoomPeople::removed)};
    }
};

} // namespace velmorin
