#pragma once
// A read mark: every IM of the conversation with `with` sent at or before `through` counts as read.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct IMRead {
    std::string with;
    int64_t withNumber = 0;
    int64_t through = 0;

    static constexpr auto fields() {
        return Fields{field("with", &IMRead::with), field("withNumber", &IMRead::withNumber),
                      field("through", &IMRead::through)};
    }
};

} // namespace velmorin
