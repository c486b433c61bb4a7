#include "clientkit/session/models/rooms.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/prop_spot.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/balloon.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <variant>

namespace velmorin {
namespace {

using unicode::lowercased;

// Signing off takes the member out of every room they were in: each is left with a reason, so that a
// window still showing one says so and never waits for a room nobody will send.
bool leaveEveryRoom(RoomsState& state) {
    if (state.rooms.empty()) {
        return false;
    }
    for (const auto& [key, room] : state.rooms) {
        state.roomClosed.put(key, Sentence::words(Rooms::signedOffReason));
    }
    state.rooms.clear();
    return true;
}

// A room holds no more people than its capacity. A server naming more is wrong, and every one of them
// would cost memory and time in each view of the room: someone new to a full room is let go.
bool hasRoomFor(const std::map<std::string, Occupant>& occupants, const std::string& key) {
    return occupants.contains(key) || std::ssize(occupants) < TextLimits::roomCapacity;
}

// The people of a room as the server lists them, keyed by name lower-cased, up to its capacity: the
// member first, so a crowded list never leaves them out of their own room.
std::map<std::string, Occupant> roomful(const std::vector<Occupant>& listed, const std::string& me) {
    std::map<std::string, Occupant> occupants;
    for (const Occupant& occupant : listed) {
        if (std::string key = lowercased(utf8Of(occupant.name)); key == me) {
            occupants.insert_or_assign(std::move(key), occupant);
        }
    }
    for (const Occupant& occupant : listed) {
        if (std::string key = lowercased(utf8Of(occupant.name)); key != me && hasRoomFor(occupants, key)) {
            occupants.insert_or_assign(std::move(key), occupant);
        }
    }
    return occupants;
}

} // namespace

Rooms::Rooms(ChatClient& session, std::shared_ptr<SoundPlayer> sounds,
             std::shared_ptr<Transcripts> transcripts, QObject* parent)
    : QObject(parent), session_(session), sounds_(std::move(sounds)), transcripts_(std::move(transcripts)) {}

const std::vector<Lived<Rooms>>& Rooms::lifetimes() {
    static const std::vector<Lived<Rooms>> table{
        lived<&State::directory>(Lifetime::signOn, &Rooms::directoryChanged),
        lived<&State::topicCategories>(Lifetime::signOn, &Rooms::topicCategoriesChanged),
        Lived<Rooms>{Lifetime::signOn, &leaveEveryRoom, &Rooms::everyRoomLeft},
        lived<&State::unaskedRooms, Rooms>(Lifetime::signOn, nullptr),
        lived<&State::walkedTo>(Lifetime::signOn, &Rooms::walkedToChanged),
        // Kept across a sign-off, which adds to it: the next sign-on of the account still tells why.
        lived<&State::roomClosed>(Lifetime::account, &Rooms::roomClosedChanged),
        lived<&State::roomPeople>(Lifetime::signOn, &Rooms::roomPeopleChanged),
        lived<&State::myProps>(Lifetime::signOn, &Rooms::myPropsChanged),
        lived<&State::propOffers>(Lifetime::signOn, &Rooms::propOffersChanged),
        lived<&State::wardrobe>(Lifetime::signOn, &Rooms::wardrobeChanged),
    };
    return table;
}

// What the server says: the directory, the rooms the member is in with the people, lines and
// balloons in them, renames and closures, and the member's props and wardrobe.

void Rooms::apply(const server::Rooms& message) {
    setDirectory(message.list);
    if (message.categories) {
        setTopicCategories(*message.categories);
    }
}

void Rooms::apply(const server::RoomState& message) {
    const std::string key = lowercased(utf8Of(message.room.name));
    const std::map<std::string, Occupant> occupants =
        roomful(message.occupants, lowercased(session_.account().screenName()));
    if (std::ssize(message.occupants) > TextLimits::roomCapacity) {
        Log::session().error("room " + message.room.name +
                             " was listed with more people than it holds; the rest are left out");
    }
    if (const auto joined = state_.rooms.find(key); joined != state_.rooms.end()) {
        const bool infoDiffers = joined->second.info != message.room;
        joined->second.info = message.room;
        joined->second.occupants = occupants;
        if (infoDiffers) {
            announce(key, RoomPart::info);
        }
        announce(key, RoomPart::occupants);
    } else {
        // Taken like an asked room, as the member may be meant to be there; but the server chooses how
        // many, so past the bound the oldest unasked one goes.
        const bool asked = state_.unaskedRooms.arrived(key, [this](const std::string& oldest) {
            if (state_.unaskedRooms.letGo() == 1) {
                Log::session().info("rooms entered unasked are let go past the newest " +
                                    std::to_string(keptUnaskedRooms));
            }
            forgetRoom(oldest);
        });
        if (!asked) {
            followLog(key);
        }
        state_.rooms.emplace(key, JoinedRoom(message.room, occupants));
        emit roomAdded(key);
        closeRoom(key, std::nullopt);
        forgetWalkFrom(key);
        appendToRoom(utf8Of(message.room.name),
                     ChatLine::system("You are in " + Sentence::outside(message.room.name) + ". " +
                                      Sentence::said(message.room.topic)));
    }
    if (const auto me = occupants.find(lowercased(session_.account().screenName()));
        me != occupants.end() && me->second.props) {
        setMyProps(*me->second.props);
    }
}

void Rooms::apply(const server::Entered& message) {
    const auto room = state_.rooms.find(lowercased(message.room));
    std::string who = lowercased(utf8Of(message.occupant.name));
    if (room == state_.rooms.end()) {
        return;
    }
    if (!hasRoomFor(room->second.occupants, who)) {
        Log::session().error("room " + message.room + " is full; an arrival beyond its capacity is left out");
        return;
    }
    room->second.occupants.insert_or_assign(who, message.occupant);
    emit occupantChanged(room->first, who);
    appendToRoom(message.room,
                 ChatLine::system(Sentence::outside(message.occupant.name) + " has joined the room"));
}

void Rooms::apply(const server::Left& message) {
    const auto room = state_.rooms.find(lowercased(message.room));
    const std::string who = lowercased(utf8Of(message.name));
    // Someone the room never held (one left out of a full room) leaves without a word.
    if (room == state_.rooms.end() || room->second.occupants.erase(who) == 0) {
        return;
    }
    room->second.balloons.erase(who);
    emit occupantChanged(room->first, who);
    appendToRoom(message.room, ChatLine::system(Sentence::outside(message.name) + " has left the room"));
}

void Rooms::apply(const server::Said& message) {
    const Balloon::Parsed balloon = Balloon::parse(utf8Of(message.text));
    const std::optional<TextStyle> style =
        Balloon::shownStyle(utf8Of(message.text), balloon.text, message.style);
    appendToRoom(message.room, ChatLine::make({.from = message.from,
                                               .text = balloon.text,
                                               .time = ChatLine::date(message.at),
                                               .serverID = message.id,
                                               .style = style}));
    // A balloon stands over its speaker: one for someone the room doesn't hold (one left out of a full
    // room, say) would never be drawn, and a stream of such speakers would pile up without bound.
    const auto room = state_.rooms.find(lowercased(message.room));
    if (std::string who = lowercased(utf8Of(message.from));
        room != state_.rooms.end() && room->second.occupants.contains(who)) {
        room->second.balloons.insert_or_assign(who, RoomBalloon{.text = balloon.text,
                                                                .at = std::chrono::system_clock::now(),
                                                                .style = style,
                                                                .kind = balloon.kind});
        emit occupantChanged(room->first, who);
    }
    if (!unicode::caseInsensitiveEqual(utf8Of(message.from), session_.account().screenName())) {
        sounds_->play(SoundEvent::roomMessage);
    }
}

void Rooms::apply(const server::Moved& message) {
    const std::string who = lowercased(utf8Of(message.name));
    changePerson(message.room, who, [&](JoinedRoom& room) {
        bool changed = false;
        if (const auto occupant = room.occupants.find(who); occupant != room.occupants.end()) {
            occupant->second.x = message.x;
            occupant->second.y = message.y;
            changed = true;
        }
        // A sticky note stays where it was put; walking away takes it down.
        if (const auto balloon = room.balloons.find(who);
            balloon != room.balloons.end() && balloon->second.kind == Balloon::Kind::sticky) {
            room.balloons.erase(balloon);
            changed = true;
        }
        return changed;
    });
}

void Rooms::apply(const server::RoomChanged& message) {
    mutateRoom(utf8Of(message.room.name), RoomPart::info,
               [&](JoinedRoom& room) { room.info = message.room; });
    changeListed(utf8Of(message.room.name), [&](RoomInfo& listed) {
        listed.topic = message.room.topic;
        listed.scene = message.room.scene;
        listed.locked = message.room.locked;
    });
}

void Rooms::changeListed(std::string_view name, const std::function<void(RoomInfo&)>& change) {
    std::vector<RoomInfo>& directory = state_.directory;
    // Found by name through the index of the list last seen, read again only once the list is new: a
    // change costs the same however many rooms the directory holds.
    const auto at = [&]() -> std::optional<std::size_t> {
        const std::string key = lowercased(name);
        const auto held = listedAt_.find(key);
        if (held != listedAt_.end() && held->second < directory.size() &&
            unicode::caseInsensitiveEqual(utf8Of(directory[held->second].name), name)) {
            return held->second;
        }
        if (listedAt_.size() == directory.size() && held == listedAt_.end()) {
            return std::nullopt;
        }
        listedAt_.clear();
        for (std::size_t index = 0; index < directory.size(); ++index) {
            listedAt_.try_emplace(lowercased(utf8Of(directory[index].name)), index);
        }
        const auto found = listedAt_.find(key);
        return found != listedAt_.end() ? std::optional(found->second) : std::nullopt;
    }();
    if (!at) {
        return;
    }
    RoomInfo& listed = directory[*at];
    RoomInfo changed = listed;
    change(changed);
    if (changed == listed) {
        return;
    }
    if (!(changed.name == listed.name)) {
        listedAt_.erase(lowercased(utf8Of(listed.name)));
        listedAt_.insert_or_assign(lowercased(utf8Of(changed.name)), *at);
    }
    // Changed in place, and announced as that one room.
    listed = std::move(changed);
    emit directoryRoomChanged(static_cast<int>(*at));
}

void Rooms::apply(const server::RoomPeopleMessage& message) {
    const std::string key = lowercased(message.room);
    if (const RoomPeople* held = state_.roomPeople.find(key); held != nullptr && *held == message.people) {
        return;
    }
    state_.roomPeople.put(key, message.people);
    emit roomPeopleChanged();
}

void Rooms::apply(const server::RoomRenamed& message) {
    const std::string before = lowercased(utf8Of(message.from));
    const std::string after = lowercased(message.to);
    if (before != after && state_.rooms.contains(before) && state_.rooms.contains(after)) {
        // Two rooms the member is in can't share a name: taking it would overwrite the other room.
        Log::session().error("room " + message.from + " was renamed to " + message.to +
                             ", the name of another room you are in; the rename is left out");
        return;
    }
    if (before != after) {
        if (auto joined = state_.rooms.extract(before)) {
            state_.unaskedRooms.renamed(before, after);
            // Its lines go to a folder of the new name: one more folder, as for a room newly kept.
            if (unaskedLogs_.follows(before)) {
                unaskedLogs_.letGo(before);
                followLog(after);
            }
            joined.key() = after;
            state_.rooms.insert_or_assign(after, std::move(joined.mapped()));
            emit roomRenamed(before, after);
            emit roomRemoved(before);
            emit roomAdded(after);
            state_.walkedTo.put(before, after);
            state_.walkedTo.erase(after);
            emit walkedToChanged();
            // The name is a room the member is in again: an earlier room of that name no longer ended.
            closeRoom(after, std::nullopt);
            // An offer made in the room goes with it, so that the room's end or the member's leaving
            // takes it away, and no offer is answered for a room of the old name.
            for (PropOffer& offer : state_.propOffers) {
                if (lowercased(offer.room) == before) {
                    offer.room = message.to;
                    emit propOfferChanged(offer.id);
                }
            }
        }
    }
    mutateRoom(after, RoomPart::info, [&](JoinedRoom& room) { room.info.name = message.to; });
    if (const RoomPeople* people = state_.roomPeople.find(before); people != nullptr && before != after) {
        RoomPeople moved = *people;
        state_.roomPeople.erase(before);
        state_.roomPeople.put(after, std::move(moved));
        emit roomPeopleChanged();
    }
    changeListed(utf8Of(message.from), [&](RoomInfo& listed) { listed.name = message.to; });
    if (message.from != message.to) {
        appendToRoom(message.to,
                     ChatLine::system("This room is now called " + Sentence::outside(message.to) + "."));
    }
}

void Rooms::apply(const server::RoomClosed& message) {
    const std::string key = lowercased(message.room);
    forgetRoom(key);
    state_.unaskedRooms.answered(key);
    closeRoom(key, Sentence::said(message.reason));
    Log::session().info("left " + message.room + ": " + message.reason);
}

void Rooms::apply(const server::PropsChanged& message) {
    changeOccupant(message.room, utf8Of(message.name),
                   [&](Occupant& occupant) { occupant.props = message.props; });
    if (unicode::caseInsensitiveEqual(utf8Of(message.name), session_.account().screenName())) {
        setMyProps(message.props);
    }
}

void Rooms::apply(const server::AvatarChanged& message) {
    changeOccupant(message.room, utf8Of(message.name), [&](Occupant& occupant) {
        occupant.avatar = message.avatar;
        occupant.icon = message.icon;
    });
}

void Rooms::apply(const server::PropOffered& message) {
    // The member won't see what a blocked member says; their offers are let go unheard as well.
    if (session_.buddyList().isBlocked(utf8Of(message.from))) {
        return;
    }
    // An offer is answered in its room's window, one at a time: one for a room the member is not in
    // could never be answered, and a server piling up more than a few goes unheard past the bound.
    if (!state_.rooms.contains(lowercased(message.room))) {
        return;
    }
    // Past the bound the oldest goes, but never the first, which its room's window may be asking about.
    const std::optional<QUuid> asked =
        state_.propOffers.empty() ? std::nullopt : std::optional(state_.propOffers[0].id);
    std::optional<QUuid> letGo;
    const QUuid id = QUuid::createUuid();
    state_.propOffers.offer(
        PropOffer{.id = id,
                  .room = message.room,
                  .from = message.from,
                  .emoji = message.emoji,
                  .media = message.media},
        [&](const PropOffer& offer) { return offer.id == asked; },
        [&](const PropOffer& oldest) {
            if (state_.propOffers.letGo() == 1) {
                Log::session().info("prop offers are let go past the newest " +
                                    std::to_string(maxWaitingOffers));
            }
            letGo = oldest.id;
        });
    if (letGo) {
        emit propOfferChanged(*letGo);
    }
    emit propOfferChanged(id);
    sounds_->play(SoundEvent::imReceived);
}

void Rooms::apply(const server::Wardrobe& message) {
    setWardrobe(message.items);
}

void Rooms::closeRoom(const std::string& key, std::optional<Sentence> reason) {
    if (!reason) {
        if (state_.roomClosed.erase(key)) {
            emit roomClosedChanged();
        }
        return;
    }
    if (state_.roomClosed.valueOr(key, {}) != *reason || !state_.roomClosed.contains(key)) {
        state_.roomClosed.put(key, std::move(*reason));
        emit roomClosedChanged();
    }
}

void Rooms::everyRoomLeft() {
    emit roomsChanged();
    emit roomClosedChanged();
}

// The two ways a joined room changes: its state in place, and a line added to its log (and offered
// to the chat logs). Both leave a room the member is not in alone.

void Rooms::mutateRoom(std::string_view name, RoomPart part, const std::function<void(JoinedRoom&)>& change) {
    const auto room = state_.rooms.find(unicode::lowercased(name));
    if (room == state_.rooms.end()) {
        return;
    }
    change(room->second);
    announce(room->first, part);
}

void Rooms::changePerson(std::string_view name, const std::string& person,
                         const std::function<bool(JoinedRoom&)>& change) {
    const auto room = state_.rooms.find(unicode::lowercased(name));
    if (room != state_.rooms.end() && change(room->second)) {
        emit occupantChanged(room->first, person);
    }
}

void Rooms::changeOccupant(std::string_view room, std::string_view name,
                           const std::function<void(Occupant&)>& change) {
    const std::string who = lowercased(name);
    changePerson(room, who, [&](JoinedRoom& joined) {
        const auto occupant = joined.occupants.find(who);
        if (occupant == joined.occupants.end()) {
            return false;
        }
        change(occupant->second);
        return true;
    });
}

void Rooms::announce(const std::string& key, RoomPart part) {
    switch (part) {
    case RoomPart::occupants:
        emit occupantsChanged(key);
        return;
    case RoomPart::info:
        emit roomInfoChanged(key);
        emit roomsChanged();
        return;
    }
}

void Rooms::setOccupants(const std::string& key, std::map<std::string, Occupant> occupants,
                         std::map<std::string, RoomBalloon> balloons) {
    mutateRoom(key, RoomPart::occupants, [&](JoinedRoom& room) {
        room.occupants.clear();
        for (auto& [name, occupant] : occupants) {
            if (hasRoomFor(room.occupants, name)) {
                room.occupants.insert_or_assign(name, std::move(occupant));
            }
        }
        room.balloons = std::move(balloons);
    });
}

void Rooms::forgetRoom(const std::string& key) {
    state_.unaskedRooms.forget(key);
    unaskedLogs_.letGo(key);
    if (state_.rooms.erase(key) > 0) {
        emit roomRemoved(key);
    }
    // An offer made in a room the member is no longer in matches no window, and would hold back
    // every offer queued behind it.
    std::vector<QUuid> dropped;
    state_.propOffers.eraseIf([&](const PropOffer& offer) {
        const bool there = lowercased(offer.room) == key;
        if (there) {
            dropped.push_back(offer.id);
        }
        return there;
    });
    for (const QUuid& id : dropped) {
        emit propOfferChanged(id);
    }
}

void Rooms::appendToRoom(std::string_view name, ChatLine line) {
    const auto room = state_.rooms.find(unicode::lowercased(name));
    if (room == state_.rooms.end()) {
        return;
    }
    const std::string key = room->first;
    appendRow(room, line);
    record(room->second, key, line);
}

void Rooms::followLog(const std::string& key) {
    if (!unaskedLogs_.arrived(key, std::chrono::system_clock::now()) && unaskedLogs_.notLogged() == 1) {
        Log::session().info("rooms entered unasked past the day's " + std::to_string(keptUnaskedRooms) +
                            " new ones are not logged");
    }
}

void Rooms::record(const JoinedRoom& room, const std::string& key, const ChatLine& line) {
    // The day is the computer's: a line's time is the server's to choose.
    if (state_.unaskedRooms.isUnasked(key) &&
        !unaskedLogs_.admits(key, std::chrono::system_clock::now(), utf8Of(line.text).size())) {
        return;
    }
    transcripts_->record(
        line, Transcripts::Room{.me = session_.account().screenName(), .room = utf8Of(room.info.name)});
}

void Rooms::appendRow(JoinedRooms::iterator room, ChatLine line) {
    std::vector<ChatLine>& log = room->second.log;
    log.push_back(std::move(line));
    if (KeptLines::trimmed(log)) {
        emit linesReplaced(room->first);
        return;
    }
    const int row = static_cast<int>(log.size()) - 1;
    emit linesAppended(room->first, row, row);
}

// The member's requests: rooms the member owns or stands in, walking through a door, leaving, and
// following the member into the room a door or the server led to.

void Rooms::roomRequest(const ClientMessage& message, RefusalDone done) {
    ChatClient::LostHandler onLost = lostHandler(done);
    session_.request(
        message,
        [done = std::move(done)](const ServerMessage& reply) {
            const auto* error = std::get_if<server::Error>(&reply);
            if (done) {
                done(error != nullptr ? std::optional(refusalSaid(*error)) : std::nullopt);
            }
            // Whatever else answers a room request is the dispatcher's to apply as well.
            return error != nullptr ? Reply::taken : Reply::shared;
        },
        std::move(onLost));
}

ReplyHandler Rooms::joinReply(std::string requestedKey, RefusalDone done) {
    return
        [this, requestedKey = std::move(requestedKey), done = std::move(done)](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(refusalSaid(*error));
                }
                return Reply::taken;
            }
            const auto* state = std::get_if<server::RoomState>(&reply);
            if (state == nullptr) {
                // Any other case fails the join with the session's "couldn't read" sentence.
                return Reply::unexpected;
            }
            expectRoom(unicode::lowercased(utf8Of(state->room.name)));
            noteWalk(requestedKey, unicode::lowercased(utf8Of(state->room.name)));
            if (done) {
                done(std::nullopt);
            }
            return Reply::shared;
        };
}

void Rooms::createRoom(const std::string& name, const std::string& topic, const std::string& scene,
                       const std::optional<std::string>& category, RefusalDone done) {
    // Its roomState comes unasked, after the answer.
    expectRoom(unicode::lowercased(unicode::trimmedBlanks(name)));
    roomRequest(
        client::CreateRoom{
            .name = unicode::trimmedBlanks(name), .topic = topic, .scene = scene, .category = category},
        std::move(done));
}

void Rooms::updateRoom(const std::string& room, const std::optional<std::string>& topic,
                       const std::optional<std::string>& scene, std::optional<bool> locked,
                       const std::optional<std::string>& category, RefusalDone done) {
    roomRequest(
        client::UpdateRoom{
            .room = room, .topic = topic, .scene = scene, .locked = locked, .category = category},
        std::move(done));
}

void Rooms::renameRoom(const std::string& room, const std::string& to, RefusalDone done) {
    roomRequest(client::RenameRoom{.room = room, .to = unicode::trimmedBlanks(to)}, std::move(done));
}

void Rooms::setDoors(const std::vector<Door>& doors, const std::string& room, RefusalDone done) {
    roomRequest(client::SetDoors{.room = room, .doors = doors}, std::move(done));
}

void Rooms::setBackdrop(const std::optional<std::string>& media, const std::string& room, RefusalDone done) {
    roomRequest(client::SetBackdrop{.room = room, .media = media}, std::move(done));
}

void Rooms::roomAccess(const std::string& room, const std::string& name, const std::string& change,
                       RefusalDone done) {
    roomRequest(client::RoomAccess{.room = room, .name = name, .change = change}, std::move(done));
}

void Rooms::loadRoomPeople(const std::string& room) {
    roomRequest(client::GetRoomPeople{.room = room}, {});
}

void Rooms::deleteRoom(const std::string& room, RefusalDone done) {
    roomRequest(client::DeleteRoom{.room = room}, std::move(done));
}

bool Rooms::saidNotConnected(const std::string& room) {
    const auto refusal = ConnectionStatus::sendRefusal(session_.connectionStatus().state());
    // Shown, not logged: it is the connection's state, not something said in the room.
    if (refusal) {
        showInRoom(unicode::lowercased(room), ChatLine::system(Sentence::words(*refusal)));
    }
    return refusal.has_value();
}

void Rooms::walk(const std::string& room, const Door& door) {
    if (saidNotConnected(room)) {
        return;
    }
    session_.request(
        client::Walk{.room = room, .door = door.id},
        [this, room](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                noteInRoom(room, refusalSaid(*error));
                return Reply::taken;
            }
            if (const auto* state = std::get_if<server::RoomState>(&reply)) {
                // Before the dispatcher sets up the destination from the same message.
                expectRoom(unicode::lowercased(utf8Of(state->room.name)));
                noteWalk(unicode::lowercased(room), unicode::lowercased(utf8Of(state->room.name)));
                return Reply::shared;
            }
            return Reply::unexpected;
        },
        [this, room] {
            showInRoom(unicode::lowercased(room),
                       ChatLine::system(Sentence::words(ChatClient::lostConnectionReason)));
        });
}

void Rooms::leave(const std::string& room) {
    session_.send(client::Leave{.room = room});
    forgetRoom(unicode::lowercased(room));
}

void Rooms::move(const std::string& room, double x, double y) {
    if (saidNotConnected(room)) {
        return;
    }
    session_.send(client::Move{.room = room, .x = x, .y = y});
}

void Rooms::say(const std::string& room, const std::string& text, const std::optional<TextStyle>& style) {
    session_.send(client::Say{.room = room, .text = text, .style = style});
}

void Rooms::listRooms() {
    session_.send(client::ListRooms{});
}

void Rooms::getStats() {
    session_.send(client::GetStats{});
}

void Rooms::noteWalk(const std::string& from, const std::string& to) {
    if (from == to) {
        return;
    }
    forgetRoom(from);
    if (const std::string* held = state_.walkedTo.find(from); held == nullptr || *held != to) {
        state_.walkedTo.put(from, to);
        emit walkedToChanged();
    }
    // A window already showing the destination stays where it is.
    forgetWalkFrom(to);
}

void Rooms::forgetWalkFrom(const std::string& key) {
    if (state_.walkedTo.erase(key)) {
        emit walkedToChanged();
    }
}

// Props: worn at once, before the server hears of it; offered to others; offers answered; and the
// wardrobe of saved picture props.

void Rooms::setProps(const std::vector<Prop>& props) {
    setMyProps(props);
    const std::string me = unicode::lowercased(session_.account().screenName());
    for (auto& [key, room] : state_.rooms) {
        if (const auto occupant = room.occupants.find(me); occupant != room.occupants.end()) {
            occupant->second.props = props;
            emit occupantChanged(key, me);
        }
    }
    session_.send(client::SetProps{.props = props});
}

void Rooms::putOn(Prop prop) {
    std::vector<Prop> worn = state_.myProps;
    PropSpot spot = PropSpots::around.front();
    if (!worn.empty()) {
        const auto free =
            std::find_if(PropSpots::around.begin(), PropSpots::around.end(), [&](PropSpot candidate) {
                return std::none_of(worn.begin(), worn.end(), [&](const Prop& other) {
                    return other.x == PropSpots::x(candidate) && other.y == PropSpots::y(candidate);
                });
            });
        spot = free != PropSpots::around.end() ? *free : PropSpot::rightHand;
        // Taken with every worn prop in place; only then does the last one come off to make room.
        if (static_cast<int64_t>(worn.size()) >= Prop::maximumWorn) {
            worn.pop_back();
        }
    }
    prop.x = PropSpots::x(spot);
    prop.y = PropSpots::y(spot);
    worn.push_back(std::move(prop));
    setProps(worn);
}

void Rooms::offerProp(const std::string& emoji, const std::optional<std::string>& media,
                      const std::string& to, const std::string& room) {
    session_.send(client::OfferProp{.room = room, .to = to, .emoji = emoji, .media = media});
}

void Rooms::acceptProp(const QUuid& offer) {
    const auto found = std::find_if(state_.propOffers.begin(), state_.propOffers.end(),
                                    [&](const PropOffer& pending) { return pending.id == offer; });
    if (found == state_.propOffers.end()) {
        return;
    }
    const PropOffer accepted = *found;
    declineProp(offer);
    if (!accepted.media) {
        putOn(Prop{.emoji = accepted.emoji});
        return;
    }
    const WardrobeItem item = *accepted.media;
    session_.request(
        client::AcceptProp{.from = utf8Of(accepted.from), .media = item.media.id},
        [this, room = accepted.room, item](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                noteInRoom(room, refusalSaid(*error));
            } else if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
                setWardrobe(wardrobe->items);
                putOn(Prop{.emoji = item.emoji, .media = item.media.id, .url = item.media.url});
            }
            return Reply::taken;
        },
        ChatClient::nothingWaits());
}

void Rooms::declineProp(const QUuid& offer) {
    // A copy: the id given may be one of the offers that the erasing moves.
    const QUuid id = offer;
    if (state_.propOffers.eraseIf([&](const PropOffer& pending) { return pending.id == id; }) > 0) {
        emit propOfferChanged(id);
    }
}

void Rooms::saveProp(const std::string& media, const std::string& emoji, const std::string& name,
                     RefusalDone done) {
    session_.request(
        client::SaveProp{.media = media, .emoji = emoji, .name = name},
        [this, done](const ServerMessage& reply) {
            if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
                setWardrobe(wardrobe->items);
                done(std::nullopt);
                return Reply::taken;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(refusalSaid(*error));
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        lostHandler(done));
}

void Rooms::removeProp(const std::string& media) {
    session_.request(
        client::RemoveProp{.media = media},
        [this](const ServerMessage& reply) {
            if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
                setWardrobe(wardrobe->items);
            }
            // The dispatcher applies the same answer, or the refusal, as well.
            return Reply::shared;
        },
        ChatClient::nothingWaits());
}

void Rooms::getWardrobe() {
    session_.send(client::GetWardrobe{});
}

std::string Rooms::currentRoomKey(std::string_view key) const {
    std::string current(key);
    for (int moves = 0; moves < 20; ++moves) {
        const std::string* next = state_.walkedTo.find(current);
        if (next == nullptr || *next == current) {
            break;
        }
        current = *next;
    }
    return current;
}

std::vector<ReportedLine> Rooms::roomEvidence(const std::string& room, int64_t limit) const {
    const auto joined = state_.rooms.find(unicode::lowercased(room));
    if (joined == state_.rooms.end()) {
        return {};
    }
    return reportedLines(joined->second.log, limit, false, [this](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && !session_.operators().isHost(utf8Of(line.from));
    });
}

void Rooms::noteInRoom(const std::string& room, Sentence text) {
    const auto joined = state_.rooms.find(unicode::lowercased(room));
    if (joined == state_.rooms.end()) {
        return;
    }
    const ChatLine line = ChatLine::system(std::move(text));
    const std::string key = joined->first;
    appendRow(joined, line);
    record(joined->second, key, line);
}

void Rooms::showInRoom(const std::string& key, ChatLine line) {
    const auto joined = state_.rooms.find(key);
    if (joined == state_.rooms.end()) {
        return;
    }
    appendRow(joined, std::move(line));
}

void Rooms::join(const std::string& room, JoinDone done) {
    const std::string key = unicode::lowercased(room);
    // Asking for the room again ends where an earlier walk led from it, so the window opened for the
    // key waits for this answer instead of following the old walk.
    forgetWalkFrom(key);
    // A refusal, or a connection lost before the answer, ends the wait: a window opened for the room
    // says why instead of entering for good.
    expectRoom(key);
    JoinDone ended = [this, key, done = std::move(done)](const std::optional<Sentence>& refusal) {
        if (refusal) {
            state_.unaskedRooms.answered(key);
        }
        if (refusal && !state_.rooms.contains(key)) {
            closeRoom(key, *refusal);
        }
        if (done) {
            done(refusal);
        }
    };
    ChatClient::LostHandler onLost = lostHandler(ended);
    session_.request(client::Join{.room = room}, joinReply(key, std::move(ended)), std::move(onLost));
}

void Rooms::expectRoom(const std::string& key) {
    if (state_.rooms.contains(key)) {
        state_.unaskedRooms.owned(key);
    } else {
        state_.unaskedRooms.expect(key);
    }
}

void Rooms::rejoin() {
    // Only the rooms the member entered are asked for again: the server chose the others, and as many
    // joins as it put the member in rooms would be its flood sent back to it. Those are left as a
    // sign-off leaves every room, so that a window showing one says why.
    std::vector<std::string> unasked;
    for (const auto& [key, room] : state_.rooms) {
        if (state_.unaskedRooms.isUnasked(key)) {
            unasked.push_back(key);
        } else {
            session_.send(client::Join{.room = utf8Of(room.info.name)});
        }
    }
    for (const std::string& key : unasked) {
        forgetRoom(key);
        closeRoom(key, Sentence::words(signedOffReason));
    }
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_rooms.cpp"
