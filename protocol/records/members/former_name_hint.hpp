#pragma once
// The account that held a screen name before its present holder: the name that account goes by now
// and its member number, so the member can be warned that the sender is someone else.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct FormerNameHint {
    OutsideWords name;
    int64_t number = 0;

    static constexpr auto fields() {
        return Fields{field("name", &FormerNameHint::name), field("number", &FormerNameHint::number)};
    }
};

} // namespace velmorin
