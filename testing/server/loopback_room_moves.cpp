// The loopback server's rooms in motion: statistics, stepping about a room, walking through its doors
// into another room, rooms closing or putting a member out, props worn and offered, and blocks.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDateTime>
#include <QTcpSocket>

#include <algorithm>
#include <set>

namespace velmorin::testing {

// Finds a member's place by name, whatever its case, or gives nullptr. The pointer looks into
// room.occupants, so it holds only until that vector next gains or loses someone; callers here
// write through it at once or just test it for null.
Occupant* LoopbackServer::occupantOf(Room& room, const std::string& member) {
    const auto found = std::find_if(room.occupants.begin(), room.occupants.end(), [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), member);
    });
    return found != room.occupants.end() ? &*found : nullptr;
}

PublicStats LoopbackServer::currentStats() {
    // What the server can count itself: members signed on (residents included) and how many of them are
    // away, the accounts, the rooms in use and the people in them, the peak since it started, its uptime.
    PublicStats current{.server = options_.software};
    // Walking the accounts rather than the peers counts a member once, however many sessions they
    // have open.
    for (const auto& [key, account] : accounts_) {
        if (isSignedOn(account.name)) {
            ++current.online;
            current.away += account.status == Status::away ? 1 : 0;
        }
    }
    current.accounts = static_cast<int64_t>(accounts_.size());
    for (const auto& [key, room] : rooms_) {
        // A room stays in rooms_ after its last occupant leaves, so empty ones are skipped here.
        if (!room.occupants.empty()) {
            ++current.rooms;
            current.chatting += static_cast<int64_t>(room.occupants.size());
        }
    }
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // The peak is sampled when this runs. With a stored peak of 3 and 5 online it becomes 5 and
    // takes this moment; with 2 online both values stay. The test on peakAt_ gives the first call
    // a time even when nobody is online.
    if (current.online > peakOnline_ || !peakAt_) {
        peakOnline_ = std::max(peakOnline_, current.online);
        peakAt_ = static_cast<double>(now) / 1000.0;
    }
    current.peakOnline = peakOnline_;
    current.peakAt = peakAt_;
    current.uptime = (now - startedAt_) / 1000;
    return current;
}

bool LoopbackServer::stats(Peer& peer, const Tag& tag, const client::GetStats&) {
    write(peer, server::Stats{.current = currentStats()}, tag);
    return true;
}

// apply follows the chat rows only for a signed-on peer, so mine isn't null. An unknown room, or
// one the member isn't in, is passed over without an error; returning false leaves apply to send a
// plain Ok if the message had a tag.
bool LoopbackServer::move(Peer& peer, const Tag&, const client::Move& message) {
    const Account* mine = me(peer);
    Room* moved = room(message.room);
    Occupant* occupant = moved != nullptr ? occupantOf(*moved, mine->name) : nullptr;
    if (occupant == nullptr) {
        return false;
    }
    occupant->x = message.x;
    occupant->y = message.y;
    // The mover is still an occupant and so hears this too.
    tellRoom(
        *moved,
        server::Moved{.room = utf8Of(moved->info.name), .name = mine->name, .x = message.x, .y = message.y});
    return false;
}

bool LoopbackServer::walk(Peer& peer, const Tag& tag, const client::Walk& message) {
    const Account* mine = me(peer);
    Room* from = room(message.room);
    if (from == nullptr) {
        return false;
    }
    if (occupantOf(*from, mine->name) == nullptr) {
        write(peer, server::Error{.message = "You're not in that room.", .code = ErrorCode::notInRoom}, tag);
        return true;
    }
    // This copy must outlive the iterator found below, which points into it. A room without doors
    // gives an empty list, and the search finds nothing.
    const std::vector<Door> doors = from->info.doors.value_or(std::vector<Door>{});
    const auto door =
        std::find_if(doors.begin(), doors.end(), [&](const Door& one) { return one.id == message.door; });
    // An unknown door and a door whose target names no room end in the same error, before anything
    // has changed, so the member keeps their place.
    Room* to = door != doors.end() ? room(door->target) : nullptr;
    if (to == nullptr) {
        write(peer, server::Error{.message = "That door doesn't lead anywhere."}, tag);
        return true;
    }
    const std::string name = mine->name;
    // Removing the walker before telling the room means they get no Left about themselves.
    std::erase_if(from->occupants,
                  [&](const Occupant& one) { return unicode::caseInsensitiveEqual(utf8Of(one.name), name); });
    tellRoom(*from, server::Left{.room = utf8Of(from->info.name), .name = name});
    // Going through enterRoom rather than join skips the target's overflowTo, so a door leads to
    // exactly the room it names. The tag goes along so that the RoomState answers the walk.
    enterRoom(peer, tag, *to);
    return true;
}

void LoopbackServer::closeRoom(const std::string& name, const std::string& reason) {
    Room* closed = room(name);
    if (closed == nullptr) {
        return;
    }
    // The occupants are told before they are cleared, since tellRoom works from that list. The
    // room itself stays in rooms_ and can be joined again.
    tellRoom(*closed, server::RoomClosed{.room = utf8Of(closed->info.name), .reason = reason});
    closed->occupants.clear();
}

// Removes one member from a room that stays open: they hear RoomClosed with the reason, the others
// hear Left. Someone who isn't in the room gets neither message.
void LoopbackServer::putOut(const std::string& roomName, const std::string& member,
                            const std::string& reason) {
    Room* left = room(roomName);
    if (left == nullptr || occupantOf(*left, member) == nullptr) {
        return;
    }
    std::erase_if(left->occupants, [&](const Occupant& one) {
        return unicode::caseInsensitiveEqual(utf8Of(one.name), member);
    });
    tell(member, server::RoomClosed{.room = utf8Of(left->info.name), .reason = reason});
    tellRoom(*left, server::Left{.room = utf8Of(left->info.name), .name = member});
}

// Props are kept per occupant, so the new set replaces the old one in each room the member is in,
// and each of those rooms is told. A member in no room changes nothing here.
bool LoopbackServer::setProps(Peer& peer, const Tag&, const client::SetProps& message) {
    const Account* mine = me(peer);
    for (auto& [key, worn] : rooms_) {
        if (Occupant* occupant = occupantOf(worn, mine->name)) {
            occupant->props = message.props;
            tellRoom(worn, server::PropsChanged{
                               .room = utf8Of(worn.info.name), .name = mine->name, .props = message.props});
        }
    }
    return false;
}

bool LoopbackServer::offerProp(Peer& peer, const Tag&, const client::OfferProp& message) {
    const Account* mine = me(peer);
    Room* offered = room(message.room);
    if (offered == nullptr || occupantOf(*offered, message.to) == nullptr) {
        return false;
    }
    // Without media the item stays unset, and the offer carries just the emoji.
    std::optional<WardrobeItem> item;
    if (message.media) {
        item = WardrobeItem{.media = MediaInfo{.id = *message.media, .kind = "prop", .status = "approved"},
                            .emoji = message.emoji,
                            .source = "gift",
                            .from = mine->name};
    }
    tell(message.to,
         server::PropOffered{
             .room = utf8Of(offered->info.name), .from = mine->name, .emoji = message.emoji, .media = item});
    return false;
}

// Answers from the message alone: no offer is looked up and nothing is stored. The Wardrobe sent
// back holds this one item.
bool LoopbackServer::acceptProp(Peer& peer, const Tag& tag, const client::AcceptProp& message) {
    write(peer,
          server::Wardrobe{.items = {WardrobeItem{
                               .media = MediaInfo{.id = message.media, .kind = "prop", .status = "approved"},
                               .emoji = "\U0001F381",
                               .source = "gift",
                               .from = message.from}}},
          tag);
    return true;
}

} // namespace velmorin::testing
