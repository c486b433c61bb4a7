// The loopback server's room editing: making a room (its maker steps into it), changing its settings
// and doors (everyone in it hears `roomChanged`), renaming it (`roomRenamed`, and doors elsewhere
// follow), its people lists (answered with the changed `roomPeople`) and deleting it (everyone in it
// is shown out, doors that led there go). The owner and operators may rename, make co-owners and
// delete; co-owners may change the rest. A room the server has no record of gets the generic answer.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <algorithm>
#include <charconv>

namespace velmorin::testing {
namespace {

// Compares without regard to case. Checking this before adding keeps a second spelling of the same
// name off a list.
bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& one) { return unicode::caseInsensitiveEqual(one, name); });
}

void unlist(std::vector<std::string>& names, const std::string& name) {
    std::erase_if(names, [&](const std::string& one) { return unicode::caseInsensitiveEqual(one, name); });
}

} // namespace

// True means the edit was refused and the error has already been written, so a caller must stop
// there and report the message as handled. Writing another answer would answer the same request
// twice.
bool LoopbackServer::refusedEdit(Peer& peer, const Tag& tag, const Room& room, bool ownerOnly) {
    const Account& mine = *me(peer);
    // Ownership goes by member number, so it survives a change of screen name. Operators are
    // looked up by lowercased name and count as owners of every room.
    const bool owner =
        room.info.ownerNumber == mine.number || admin_.operators.contains(unicode::lowercased(mine.name));
    // Co-owners pass only where `ownerOnly` is false.
    if (owner || (!ownerOnly && listed(room.people.coOwners, mine.name))) {
        return false;
    }
    write(peer,
          server::Error{.message = ownerOnly ? "Only the owner can do that."
                                             : "Only the room's owners can change it.",
                        .code = ErrorCode::notRoomOwner},
          tag);
    return true;
}

bool LoopbackServer::createRoom(Peer& peer, const Tag& tag, const client::CreateRoom& message) {
    if (room(message.name) != nullptr) {
        write(peer,
              server::Error{.message = "There's already a room called " + message.name + ".",
                            .code = ErrorCode::roomExists},
              tag);
        return true;
    }
    const Account& mine = *me(peer);
    Room& made = addRoom(message.name, message.category.value_or(std::string(RoomInfo::memberRooms)),
                         message.topic.value_or(std::string()));
    made.info.scene = message.scene.value_or("lobby");
    // The name and the number are both kept, but it is the number that refusedEdit goes by.
    made.info.owner = mine.name;
    made.info.ownerNumber = mine.number;
    made.info.canEdit = true;
    write(peer, server::Ok{}, tag);
    // The maker stands in the new room: its state follows the answer.
    enterRoom(peer, std::nullopt, made);
    return true;
}

// Fields the message leaves out keep their present values. The whole room hears the new state
// before the editor gets the Ok.
bool LoopbackServer::updateRoom(Peer& peer, const Tag& tag, const client::UpdateRoom& message) {
    Room* changed = room(message.room);
    if (changed == nullptr) {
        return false;
    }
    if (refusedEdit(peer, tag, *changed, false)) {
        return true;
    }
    RoomInfo& info = changed->info;
    if (message.topic) {
        info.topic = *message.topic;
    }
    info.scene = message.scene.value_or(info.scene);
    // `locked` is itself optional, so an absent value must not be copied over an earlier setting.
    info.locked = message.locked ? message.locked : info.locked;
    info.category = message.category.value_or(info.category);
    tellRoom(*changed, server::RoomChanged{.room = counted(*changed)});
    write(peer, server::Ok{}, tag);
    return true;
}

bool LoopbackServer::renameRoom(Peer& peer, const Tag& tag, const client::RenameRoom& message) {
    Room* renamed = room(message.room);
    if (renamed == nullptr) {
        return false;
    }
    if (refusedEdit(peer, tag, *renamed, true)) {
        return true;
    }
    // Finding the same room again is allowed, so that a rename may change only the capitals.
    if (const Room* other = room(message.to); other != nullptr && other != renamed) {
        write(peer,
              server::Error{.message = "There's already a room called " + message.to + ".",
                            .code = ErrorCode::roomExists},
              tag);
        return true;
    }
    // Copied out first, because the old name is still needed after the record is moved: for the
    // key to erase, the doors to match and the announcement.
    const std::string from = utf8Of(renamed->info.name);
    // The room is moved out, its old key erased, and only then is it stored again. The order
    // matters when only capitals change: "Lobby" and "LOBBY" share the key "lobby", and erasing
    // last would delete the renamed room. From the erase on, `renamed` points at nothing, so `now`
    // is used instead.
    Room moved = std::move(*renamed);
    rooms_.erase(unicode::lowercased(from));
    moved.info.name = message.to;
    Room& now = rooms_[unicode::lowercased(message.to)] = std::move(moved);
    // The renamed room is among these, so a door that leads back into it follows as well.
    for (auto& [key, other] : rooms_) {
        if (!other.info.doors) {
            continue;
        }
        // Collects the changes so that a room with several doors to the renamed one hears a single
        // `RoomChanged`.
        bool followed = false;
        for (Door& door : *other.info.doors) {
            if (unicode::caseInsensitiveEqual(door.target, from)) {
                door.target = message.to;
                followed = true;
            }
        }
        if (followed) {
            tellRoom(other, server::RoomChanged{.room = counted(other)});
        }
    }
    tellRoom(now, server::RoomRenamed{.from = from, .to = message.to});
    write(peer, server::Ok{}, tag);
    return true;
}

bool LoopbackServer::setDoors(Peer& peer, const Tag& tag, const client::SetDoors& message) {
    Room* changed = room(message.room);
    if (changed == nullptr) {
        return false;
    }
    if (refusedEdit(peer, tag, *changed, false)) {
        return true;
    }
    // The list is replaced whole, not merged, so a door missing from the message is gone.
    changed->info.doors = message.doors;
    tellRoom(*changed, server::RoomChanged{.room = counted(*changed)});
    write(peer, server::Ok{}, tag);
    return true;
}

bool LoopbackServer::roomAccess(Peer& peer, const Tag& tag, const client::RoomAccess& message) {
    // Worked out before the permission check, since changing co-owners is for the owner and
    // operators, while the other lists are open to co-owners too.
    const bool ownerOnly = message.change == client::RoomAccess::coOwner || message.change == "notCoOwner";
    Room* changed = room(message.room);
    if (changed == nullptr) {
        return false;
    }
    if (refusedEdit(peer, tag, *changed, ownerOnly)) {
        return true;
    }
    // A screen name, or a member number with or without "#".
    std::string_view digits = message.name;
    if (digits.starts_with('#')) {
        digits.remove_prefix(1);
    }
    const Account* person = account(message.name);
    int64_t number = 0;
    // Tried only when no account has that name, so a screen name made of digits wins over a member
    // number. The parse must reach the end of the text: "#1234" is read as 1234, but "12ab" stops
    // at the "a" and is not taken as a number.
    if (person == nullptr && !digits.empty() &&
        std::from_chars(digits.data(), digits.data() + digits.size(), number).ptr ==
            digits.data() + digits.size()) {
        for (const auto& [key, one] : accounts_) {
            if (one.number == number) {
                person = &one;
            }
        }
    }
    // Taking a name off a list needs no account behind it: the lists may hold names since gone.
    const bool takingOff =
        message.change == "notCoOwner" || message.change == "disallow" || message.change == "unremove";
    if (person == nullptr && !takingOff) {
        write(peer,
              server::Error{.message = "There's no member called " + message.name + ".",
                            .code = ErrorCode::noSuchUser},
              tag);
        return true;
    }
    RoomPeople& people = changed->people;
    // The account's own spelling is used when there is one; otherwise the name is taken as sent,
    // which is enough to take it off a list.
    const std::string name = person != nullptr ? person->name : message.name;
    // Adding someone already listed matches no branch, so the lists stay as they are and the
    // answer is sent all the same.
    if (message.change == "coOwner" && !listed(people.coOwners, name)) {
        people.coOwners.push_back(name);
    } else if (message.change == "notCoOwner") {
        unlist(people.coOwners, name);
    } else if (message.change == "allow" && !listed(people.allowed, name)) {
        people.allowed.push_back(name);
    } else if (message.change == "disallow") {
        unlist(people.allowed, name);
    } else if (message.change == "remove") {
        // The value is a time ahead of now, in the units of stamp(). Removing someone again under
        // the same name replaces it, so the period starts over.
        people.removed.insert_or_assign(name, stamp() + 600'000);
        std::erase_if(changed->occupants, [&](const Occupant& one) {
            return unicode::caseInsensitiveEqual(utf8Of(one.name), name);
        });
        // The person is told by name, as they are no longer among the occupants.
        tell(name, server::RoomClosed{.room = utf8Of(changed->info.name),
                                      .reason = "You were asked to leave this room for now."});
        tellRoom(*changed, server::Left{.room = utf8Of(changed->info.name), .name = name});
    } else if (message.change == "unremove") {
        // Keys here keep the spelling they were stored with, so the entry is found by comparing
        // without case rather than by a direct lookup.
        std::erase_if(people.removed,
                      [&](const auto& entry) { return unicode::caseInsensitiveEqual(entry.first, name); });
    }
    // The lists go out without the tag; the Ok that follows is the tagged answer to the request.
    write(peer, server::RoomPeopleMessage{.room = utf8Of(changed->info.name), .people = people});
    write(peer, server::Ok{}, tag);
    return true;
}

bool LoopbackServer::getRoomPeople(Peer& peer, const Tag& tag, const client::GetRoomPeople& message) {
    Room* asked = room(message.room);
    if (asked == nullptr) {
        return false;
    }
    // Either way the request has had its answer, from refusedEdit or from here, so the function
    // returns true. Here the lists are themselves the answer and carry the tag.
    if (!refusedEdit(peer, tag, *asked, false)) {
        write(peer, server::RoomPeopleMessage{.room = utf8Of(asked->info.name), .people = asked->people},
              tag);
    }
    return true;
}

bool LoopbackServer::deleteRoom(Peer& peer, const Tag& tag, const client::DeleteRoom& message) {
    Room* deleted = room(message.room);
    if (deleted == nullptr) {
        return false;
    }
    if (refusedEdit(peer, tag, *deleted, true)) {
        return true;
    }
    // A copy, because erasing the room destroys the original while the name is still needed to
    // find the doors. The occupants must also be told before the erase, since their list goes with
    // the room.
    const std::string name = utf8Of(deleted->info.name);
    for (const Occupant& occupant : deleted->occupants) {
        tell(utf8Of(occupant.name), server::RoomClosed{.room = name, .reason = "This room was deleted."});
    }
    rooms_.erase(unicode::lowercased(name));
    for (auto& [key, other] : rooms_) {
        if (!other.info.doors) {
            continue;
        }
        // Comparing the sizes shows whether a door was really taken away, so rooms without a door
        // to the deleted one hear nothing.
        const std::size_t before = other.info.doors->size();
        std::erase_if(*other.info.doors,
                      [&](const Door& door) { return unicode::caseInsensitiveEqual(door.target, name); });
        if (other.info.doors->size() != before) {
            tellRoom(other, server::RoomChanged{.room = counted(other)});
        }
    }
    write(peer, server::Ok{}, tag);
    return true;
}

} // namespace velmorin::testing
