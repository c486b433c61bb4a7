#pragma once
// How many uploaded pictures wait for review on one app service, a row of the pictures pane.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct AdminAppWaiting {
    // The app service's identifier: the row's identity.
    std::string app;
    OutsideWords name;
    int64_t pictures = 0;
    // Where operators review them.
    std::optional<std::string> url;

    const std::string& id() const { return app; }

    static constexpr auto fields() {
        return Fields{field("app", &AdminAppWaiting::app), field("name", &AdminAppWaiting::name),
                      field("pictures", &AdminAppWaiting::pictures), field("url", &AdminAppWaiting::url)};
    }
};

} // namespace velmorin
