#pragma once
// Another member asking to add the member to their buddy list, waiting for an answer.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct BuddyRequest {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    int64_t at = 0;

    static constexpr auto fields() {
        return Fields{field("name", &BuddyRequest::name), field("number", &BuddyRequest::number),
                      field("avatar", &BuddyRequest::avatar), field("at", &BuddyRequest::at)};
    }
};

} // namespace velmorin
