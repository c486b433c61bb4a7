#pragma once
// A link waiting for the buddy list to take it: a buddy to add or a gallery share to show, from a link
// the member followed in the app, or from one another program handed to the running client, whose sheet
// must not take the keys from where the member is.
#include "clientkit/session/window_opening.hpp"
#include "protocol/keeping/kept.hpp"

#include <cstddef>
#include <string>

namespace velmorin {

struct PendingLink {
    enum class Kind { add, galleryShare };

    Kind kind = Kind::add;
    // The screen name to add, or the id of the share to show.
    std::string subject;
    WindowOpening opening = WindowOpening::byMember;

    static PendingLink add(std::string name, WindowOpening opening = WindowOpening::byMember) {
        return {.kind = Kind::add, .subject = std::move(name), .opening = opening};
    }
    static PendingLink galleryShare(std::string share, WindowOpening opening = WindowOpening::byMember) {
        return {.kind = Kind::galleryShare, .subject = std::move(share), .opening = opening};
    }

    bool operator==(const PendingLink&) const = default;
};

// Every kind of link waits in the one list, in the order handed, each to come up after the one before
// it is answered. A page that hands a flood of them has the oldest let go, counted.
inline constexpr std::size_t mostPendingLinks = 20;
using PendingLinks = Keeping::WaitingList<PendingLink, mostPendingLinks>;

} // namespace velmorin
