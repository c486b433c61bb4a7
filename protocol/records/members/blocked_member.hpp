#pragma once
// One entry of the member's block list.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct BlockedMember {
    OutsideWords name;
    int64_t number = 0;

    static constexpr auto fields() {
        return Fields{field("name", &BlockedMember::name), field("number", &BlockedMember::number)};
    }
};

} // namespace velmorin
