#pragma once
// A buddy to add, waiting for the buddy list to take it: from a link the member followed in the app, or
// from one another program handed to the running client, whose sheet must not take the keys from where
// the member is.
#include "clientkit/session/window_opening.hpp"

#include <string>

namespace velmorin {

struct PendingAdd {
    std::string name;
    WindowOpening opening = WindowOpening::byMember;

    bool operator==(const PendingAdd&) const = default;
};

} // namespace velmorin
