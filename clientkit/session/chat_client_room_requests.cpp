// Rooms the member owns or stands in: creating, changing, renaming and deleting them, their doors,
// backdrop and people, walking through a door, leaving, and following the member into the room a
// door or the server led to.
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <variant>

namespace velmorin {

// `done` gets the refusal's text, or nullopt for any other reply, and may be empty. Returning true
// claims a refusal, so it is reported through `done` alone; false passes other replies on to the
// dispatcher.
void ChatClient::roomRequest(const ClientMessage& message, RefusalDone done) {
    request(message, [done = std::move(done)](const ServerMessage& reply) {
        const auto* error = std::get_if<server::Error>(&reply);
        if (done) {
            done(error != nullptr ? std::optional<std::string>(error->message) : std::nullopt);
        }
        return error != nullptr;
    });
}

// The server may answer a request for one room by putting the member in another. `requestedKey` is
// the lowercased name asked for: if the RoomState names a different room, noteWalk records the way
// there, and if it is the same, noteWalk does nothing.
ChatClient::ReplyHandler ChatClient::joinReply(std::string requestedKey, RefusalDone done) {
    return [this, requestedKey = std::move(requestedKey), done = std::move(done)](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            if (done) {
                done(error->message);
            }
            return true;
        }
        if (const auto* state = std::get_if<server::RoomState>(&reply)) {
            noteWalk(requestedKey, unicode::lowercased(state->room.name));
        }
        // Runs after noteWalk, so the callback finds `walkedTo` up to date, but before the
        // dispatcher has applied this reply to `rooms`.
        if (done) {
            done(std::nullopt);
        }
        return false;
    };
}

void ChatClient::createRoom(const std::string& name, const std::string& topic, const std::string& scene,
                            const std::optional<std::string>& category, RefusalDone done) {
    roomRequest(client::CreateRoom{.name = unicode::trimmedBlanks(name), .topic = topic, .scene = scene,
                                   .category = category},
                std::move(done));
}

void ChatClient::updateRoom(const std::string& room, const std::optional<std::string>& topic,
                            const std::optional<std::string>& scene, std::optional<bool> locked,
                            const std::optional<std::string>& category, RefusalDone done) {
    roomRequest(client::UpdateRoom{.room = room, .topic = topic, .scene = scene, .locked = locked, .category = category},
                std::move(done));
}

void ChatClient::renameRoom(const std::string& room, const std::string& to, RefusalDone done) {
    // Nothing changes locally here: the room moves to its new key when RoomRenamed is applied.
    roomRequest(client::RenameRoom{.room = room, .to = unicode::trimmedBlanks(to)}, std::move(done));
}

void ChatClient::setDoors(const std::vector<Door>& doors, const std::string& room, RefusalDone done) {
    roomRequest(client::SetDoors{.room = room, .doors = doors}, std::move(done));
}

void ChatClient::setBackdrop(const std::optional<std::string>& media, const std::string& room, RefusalDone done) {
    roomRequest(client::SetBackdrop{.room = room, .media = media}, std::move(done));
}

void ChatClient::roomAccess(const std::string& room, const std::string& name, const std::string& change,
                            RefusalDone done) {
    roomRequest(client::RoomAccess{.room = room, .name = name, .change = change}, std::move(done));
}

// With no callback a refusal is dropped silently. The list itself arrives as a RoomPeopleMessage.
void ChatClient::loadRoomPeople(const std::string& room) { roomRequest(client::GetRoomPeople{.room = room}, {}); }

void ChatClient::deleteRoom(const std::string& room, RefusalDone done) {
    roomRequest(client::DeleteRoom{.room = room}, std::move(done));
}

void ChatClient::walk(const std::string& room, const Door& door) {
    // `room` is captured by value because the reply comes after this call has returned. A refusal
    // leaves the member where they were, so it is noted in that room.
    request(client::Walk{.room = room, .door = door.id}, [this, room](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            noteInRoom(room, error->message);
            return true;
        }
        if (const auto* state = std::get_if<server::RoomState>(&reply)) {
            // Before the dispatcher sets up the destination from the same message.
            noteWalk(unicode::lowercased(room), unicode::lowercased(state->room.name));
        }
        return false;
    });
}

void ChatClient::leave(const std::string& room) {
    send(client::Leave{.room = room});
    // Doesn't wait for the server, so a RoomClosed that comes later finds nothing to erase.
    if (values_.rooms.erase(unicode::lowercased(room)) > 0) {
        emit roomsChanged();
    }
}

void ChatClient::noteWalk(const std::string& from, const std::string& to) {
    // Both names must be lowercased keys. Without this check, a walk that ends where it began
    // would erase the very room the member is in.
    if (from == to) {
        return;
    }
    if (values_.rooms.erase(from) > 0) {
        emit roomsChanged();
    }
    KeyedText walked = values_.walkedTo;
    // Walking from lobby to garden stores lobby as leading to garden. Walking back adds garden
    // leading to lobby, and the erase below then removes the lobby entry, so the value set last
    // doesn't have the two pointing at each other.
    walked[from] = to;
    setWalkedTo(walked);
    // A window already showing the destination stays where it is.
    walked.erase(to);
    setWalkedTo(walked);
}

} // namespace velmorin
