#pragma once
// A sheet opened on a room's window that shows or sends something of the room. The window hands it
// the room as it is now after each change the server makes (renames, however many come at once, a new
// topic, the doors, the lock, the category, the backdrop), so that it shows and sends the room as it
// is, keeping what the member typed. A sheet whose room the member is no longer in is closed by the
// window, whose page says why.
#include "protocol/records/rooms/room_info.hpp"

namespace velmorin {

class FollowsRoom {
public:
    virtual void roomChanged(const RoomInfo& now) = 0;

protected:
    ~FollowsRoom() = default;
};

} // namespace velmorin
