#pragma once
// A room a member made, as the operators' rooms pane lists it. The server's built-in rooms are not
// among them.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct AdminRoom {
    OutsideWords name;
    std::string category;
    OutsideWords topic;
    OutsideWords owner;
    int64_t ownerNumber = 0;
    int64_t createdAt = 0;
    // People in the room now.
    int64_t count = 0;
    // Only the people its owner allows in can enter.
    bool locked = false;
    // Out of the directory, but it still works for anyone who knows its name.
    bool hidden = false;
    bool pinned = false;
    int64_t reports = 0;
    int64_t openReports = 0;

    // Room names are told apart without regard to letter case.
    OutsideWords id() const;

    static constexpr auto fields() {
        return Fields{
            field("name", &AdminRoom::name),
            field("category", &AdminRoom::category),
            field("topic", &AdminRoom::topic),
            field("owner", &AdminRoom::owner),
            field("ownerNumber", &AdminRoom::ownerNumber),
            field("createdAt", &AdminRoom::createdAt),
            field("count", &AdminRoom::count),
            field("locked", &AdminRoom::locked),
            field("hidden", &AdminRoom::hidden),
            field("pinned", &AdminRoom::pinned),
            field("reports", &AdminRoom::reports),
            field("openReports", &AdminRoom::openReports),
        };
    }
};

} // namespace velmorin
