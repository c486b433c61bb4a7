#pragma once
// A buddy to add, waiting for the buddy list to take it: from a link the member followed in the app, or
// from one another program handed to the running client, whose sheet must not take the keys from where
// the member is.
#include "clientkit/session/window_opening.hpp"
#include "protocol/keeping/kept.hpp"

#include <cstddef>
#include <string>

namespace velmorin {

struct PendingAdd {
    std::string name;
    WindowOpening opening = WindowOpening::byMember;

    bool operator==(const PendingAdd&) const = default;
};

// The add links waiting, in the order handed, each to come up after the one before it is answered. A
// page that hands a flood of them has the rest let go, counted.
inline constexpr std::size_t mostPendingAdds = 20;
using PendingAdds = Keeping::WaitingList<PendingAdd, mostPendingAdds>;

} // namespace velmorin
