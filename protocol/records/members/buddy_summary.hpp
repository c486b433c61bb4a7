#pragma once
// A short entry for one member (the visible-to list, the app services); it begins with the number.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct BuddySummary {
    int64_t number = 0;
    OutsideWords name;
    std::string avatar;
    std::optional<std::string> icon;

    static constexpr auto fields() {
        return Fields{field("number", &BuddySummary::number), field("name", &BuddySummary::name),
                      field("avatar", &BuddySummary::avatar), field("icon", &BuddySummary::icon)};
    }
};

} // namespace velmorin
