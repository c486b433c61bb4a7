// The loopback server's rooms: the directory, entering and leaving, and talking.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {
namespace {

// The same match as occupantOf, but it works on a const room and answers only yes or no.
bool holds(const LoopbackServer::Room& room, const std::string& name) {
    return std::any_of(room.occupants.begin(), room.occupants.end(), [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), name);
    });
}

} // namespace

// Fills in the count on a copy, so the number always comes from the occupants of the moment and
// the stored info needs no upkeep.
RoomInfo LoopbackServer::counted(const Room& room) {
    RoomInfo info = room.info;
    info.count = static_cast<int64_t>(room.occupants.size());
    return info;
}

// The key is the lowercased name while the info keeps the spelling given. Adding "Lobby" when
// "lobby" exists replaces that room, occupants included.
LoopbackServer::Room& LoopbackServer::addRoom(const std::string& name, const std::string& category,
                                              const std::string& topic) {
    Room& room = rooms_[unicode::lowercased(name)];
    room = Room{.info = RoomInfo{.name = name, .category = category, .topic = topic, .scene = "lobby"}};
    return room;
}

// Lowercases the name to match the keys addRoom makes, so lookups ignore case. Gives nullptr for
// an unknown name, which callers must check.
LoopbackServer::Room* LoopbackServer::room(const std::string& name) {
    auto it = rooms_.find(unicode::lowercased(name));
    return it == rooms_.end() ? nullptr : &it->second;
}

// With no rooms at all it returns false, and a tagged request gets a plain Ok instead of a
// directory. If rooms exist but all are hidden, the directory still goes out with an empty list.
bool LoopbackServer::listRooms(Peer& peer, const Tag& tag, const client::ListRooms&) {
    if (rooms_.empty()) {
        return false;
    }
    server::Rooms directory{.categories = topicCategories_.value_or(std::vector<std::string>{})};
    for (const auto& [key, room] : rooms_) {
        // Hidden rooms still work for anyone who knows the name, but the directory leaves them out.
        if (room.info.hidden.value_or(false)) {
            continue;
        }
        directory.list.push_back(counted(room));
        // Without topicCategories_ the categories are gathered from the visible rooms in the order
        // first met: rooms in A, B and A give A, B. A configured list is sent as it stands, even
        // where no room uses a category.
        if (!topicCategories_ && std::find(directory.categories->begin(), directory.categories->end(),
                                           room.info.category) == directory.categories->end()) {
            directory.categories->push_back(room.info.category);
        }
    }
    write(peer, directory, tag);
    return true;
}

bool LoopbackServer::join(Peer& peer, const Tag& tag, const client::Join& message) {
    Room* entered = room(message.room);
    if (entered == nullptr) {
        write(peer, server::Error{.message = "There's no room by that name.", .code = ErrorCode::invalidRoom},
              tag);
        return true;
    }
    // Overflow is followed for one step only: if the second room has an overflowTo of its own, it
    // isn't looked at. When the named room doesn't exist, the member enters the one they asked
    // for.
    if (entered->overflowTo) {
        if (Room* overflow = room(*entered->overflowTo)) {
            entered = overflow;
        }
    }
    enterRoom(peer, tag, *entered);
    return true;
}

// The shared last step of join and walk; the tag is that of the request, and the RoomState answers
// it. A member who enters again goes to the end of the list, back at the entry point, with props
// not carried over.
void LoopbackServer::enterRoom(Peer& peer, const Tag& tag, Room& entered) {
    const Account* mine = me(peer);
    // Joining again (a reconnect) replaces the member's place.
    std::erase_if(entered.occupants, [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), mine->name);
    });
    const Occupant occupant{.name = mine->name,
                            .avatar = mine->avatar,
                            .x = entryX,
                            .y = entryY,
                            .newMember = profileOf(*mine).newMember};
    // Sent before the newcomer is added, so those already there hear Entered, while the newcomer
    // learns of everyone, themselves included, from the RoomState below.
    tellRoom(entered, server::Entered{.room = utf8Of(entered.info.name), .occupant = occupant});
    entered.occupants.push_back(occupant);
    write(peer, server::RoomState{.room = counted(entered), .occupants = entered.occupants}, tag);
    // Comes last so that the newcomer already has the room's state when the residents take their
    // turn.
    residentsWelcome(entered, mine->name);
}

bool LoopbackServer::leave(Peer& peer, const Tag&, const client::Leave& message) {
    const Account* mine = me(peer);
    Room* left = room(message.room);
    if (left == nullptr || !holds(*left, mine->name)) {
        return false;
    }
    // The member is gone from the list before the room is told, so the Left reaches only those who
    // remain.
    std::erase_if(left->occupants, [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), mine->name);
    });
    tellRoom(*left, server::Left{.room = utf8Of(left->info.name), .name = mine->name});
    return false;
}

bool LoopbackServer::say(Peer& peer, const Tag&, const client::Say& message) {
    const Account* mine = me(peer);
    const Room* spoken = room(message.room);
    if (spoken == nullptr) {
        return false;
    }
    if (!holds(*spoken, mine->name)) {
        write(peer, server::Error{.message = "You're not in that room.", .code = ErrorCode::notInRoom});
        return false;
    }
    // The speaker is an occupant and gets their own line back, with the id and time the server
    // gave it.
    tellRoom(*spoken, server::Said{.room = utf8Of(spoken->info.name),
                                   .from = mine->name,
                                   .text = message.text,
                                   .id = makeID("said"),
                                   .at = stamp(),
                                   .style = message.style});
    // Residents get the text after the room has been sent it, so anything they say in return
    // follows the line it answers.
    residentsHear(*spoken, mine->name, message.text);
    return false;
}

// Used by close once a member's last session has ended. Rooms the member isn't in hear nothing.
void LoopbackServer::leaveRooms(const std::string& member) {
    for (auto& [key, room] : rooms_) {
        if (holds(room, member)) {
            std::erase_if(room.occupants, [&](const Occupant& one) {
                return unicode::caseInsensitiveEqual(utf8Of(one.name), member);
            });
            tellRoom(room, server::Left{.room = utf8Of(room.info.name), .name = member});
        }
    }
}

// Goes through tell, so each session of an occupant gets the message, untagged, and a resident
// with no connection is passed over. The occupants must not change during the loop.
void LoopbackServer::tellRoom(const Room& room, const ServerMessage& message) {
    for (const Occupant& occupant : room.occupants) {
        tell(utf8Of(occupant.name), message);
    }
}

} // namespace velmorin::testing
