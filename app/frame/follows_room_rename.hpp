#pragma once
// A sheet opened on a room's window that names the room or sends its name: the window tells it when
// the server renames the room, so it shows and sends the room's name as it is now, keeping what the
// member typed.
#include <string>

namespace velmorin {

class FollowsRoomRename {
public:
    // `from` is the old name in any case; `to` the new one as the server spells it.
    virtual void roomRenamed(const std::string& from, const std::string& to) = 0;

protected:
    ~FollowsRoomRename() = default;
};

} // namespace velmorin
