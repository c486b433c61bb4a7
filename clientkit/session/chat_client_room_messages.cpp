// What the server says about rooms: the directory, the rooms the member is in with the people,
// lines and balloons in them, renames and closures, and the member's props and wardrobe.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/balloon.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using unicode::lowercased;

// Has no sender, no message id and no time from the server, as the client words these lines
// itself.
ChatLine systemLine(std::string text) {
    return ChatLine::make("", std::move(text), ChatLine::Kind::system, ChatLine::date(std::nullopt), std::nullopt,
                          ChatLineDelivery::delivered(), false, std::nullopt, std::nullopt);
}

} // namespace

void ChatClient::apply(const server::Rooms& message) {
    // The list replaces the directory whole, while a message without categories leaves the earlier
    // ones standing.
    setDirectory(message.list);
    if (message.categories) {
        setTopicCategories(*message.categories);
    }
}

// Serves both a first entry and a refresh. A room already in `rooms` gets new info and people but
// keeps its log and balloons. A new one also has its closing reason and walked-to entry cleared,
// since both belong to an earlier stay, and gets the "You are in" line.
void ChatClient::apply(const server::RoomState& message) {
    const std::string key = lowercased(message.room.name);
    std::map<std::string, Occupant> occupants;
    for (const Occupant& occupant : message.occupants) {
        // Keyed by lowercased name, so "Ann" and "ANN" share one entry and the later one in the
        // message wins.
        occupants.insert_or_assign(lowercased(occupant.name), occupant);
    }
    if (const auto joined = values_.rooms.find(key); joined != values_.rooms.end()) {
        joined->second.info = message.room;
        joined->second.occupants = occupants;
        emit roomsChanged();
    } else {
        values_.rooms.emplace(key, JoinedRoom(message.room, occupants));
        emit roomsChanged();
        KeyedText closed = values_.roomClosed;
        closed.erase(key);
        setRoomClosed(closed);
        KeyedText walked = values_.walkedTo;
        walked.erase(key);
        setWalkedTo(walked);
        // Has to follow the emplace above, as appendToRoom ignores a room that isn't in `rooms`
        // yet.
        appendToRoom(message.room.name, systemLine("You are in " + message.room.name + ". " + message.room.topic));
    }
    // If the member isn't among the occupants, or is listed without props, the earlier props stay.
    if (const auto me = occupants.find(lowercased(values_.screenName)); me != occupants.end() && me->second.props) {
        setMyProps(*me->second.props);
    }
}

void ChatClient::apply(const server::Entered& message) {
    mutateRoom(message.room, [&](JoinedRoom& room) {
        room.occupants.insert_or_assign(lowercased(message.occupant.name), message.occupant);
    });
    appendToRoom(message.room, systemLine(message.occupant.name + " has joined the room"));
}

void ChatClient::apply(const server::Left& message) {
    mutateRoom(message.room, [&](JoinedRoom& room) {
        const std::string who = lowercased(message.name);
        room.occupants.erase(who);
        // The balloon goes too, or it would outlast its speaker in the room.
        room.balloons.erase(who);
    });
    appendToRoom(message.room, systemLine(message.name + " has left the room"));
}

// The parsed text goes to two places: the log gets a line with the message's own time, and
// `balloons` holds just the latest one for each speaker, stamped with the local clock.
void ChatClient::apply(const server::Said& message) {
    const Balloon::Parsed balloon = Balloon::parse(message.text);
    const std::optional<TextStyle> style = Balloon::shownStyle(message.text, balloon.text, message.style);
    appendToRoom(message.room,
                 ChatLine::make(message.from, balloon.text, ChatLine::Kind::message, ChatLine::date(message.at),
                                message.id, ChatLineDelivery::delivered(), false, style, std::nullopt));
    mutateRoom(message.room, [&](JoinedRoom& room) {
        room.balloons.insert_or_assign(lowercased(message.from),
                                       RoomBalloon{.text = balloon.text,
                                                   .at = std::chrono::system_clock::now(),
                                                   .style = style,
                                                   .kind = balloon.kind});
    });
    // Sounds only for other people's lines, whatever the case of the name, and doesn't depend on
    // the room being joined.
    if (!unicode::caseInsensitiveEqual(message.from, values_.screenName)) {
        environment_.services.sounds->play(SoundEvent::roomMessage);
    }
}

void ChatClient::apply(const server::Moved& message) {
    mutateRoom(message.room, [&](JoinedRoom& room) {
        const std::string who = lowercased(message.name);
        if (const auto occupant = room.occupants.find(who); occupant != room.occupants.end()) {
            occupant->second.x = message.x;
            occupant->second.y = message.y;
        }
        // A sticky note stays where it was put; walking away takes it down.
        if (const auto balloon = room.balloons.find(who);
            balloon != room.balloons.end() && balloon->second.kind == Balloon::Kind::sticky) {
            room.balloons.erase(balloon);
        }
    });
}

void ChatClient::apply(const server::RoomChanged& message) {
    mutateRoom(message.room.name, [&](JoinedRoom& room) { room.info = message.room; });
    std::vector<RoomInfo> directory = values_.directory;
    const auto listed = std::find_if(directory.begin(), directory.end(), [&](const RoomInfo& room) {
        return unicode::caseInsensitiveEqual(room.name, message.room.name);
    });
    // Copies only topic, scene and lock into the listing. Its other fields stay as they were, and
    // a room that isn't listed isn't added.
    if (listed != directory.end()) {
        listed->topic = message.room.topic;
        listed->scene = message.room.scene;
        listed->locked = message.room.locked;
        setDirectory(directory);
    }
}

void ChatClient::apply(const server::RoomPeopleMessage& message) {
    RoomPeopleLists people = values_.roomPeople;
    people.insert_or_assign(lowercased(message.room), message.people);
    setRoomPeople(people);
}

void ChatClient::apply(const server::RoomRenamed& message) {
    const std::string before = lowercased(message.from);
    const std::string after = lowercased(message.to);
    // Moves the room under its new key with its log, people and balloons intact. A change of case
    // only, "Den" to "DEN", gives the same key and needs no move, just the new name set further
    // down.
    if (before != after) {
        if (auto joined = values_.rooms.extract(before)) {
            joined.key() = after;
            values_.rooms.insert_or_assign(after, std::move(joined.mapped()));
            emit roomsChanged();
            KeyedText walked = values_.walkedTo;
            // Renaming "den" to "study" records den as leading to study, so the old key can still
            // be followed. Erasing "study" keeps the new key from pointing on to another room.
            walked.insert_or_assign(before, after);
            walked.erase(after);
            setWalkedTo(walked);
        }
    }
    // Looks the room up by its new key, so it has to come after the move above.
    mutateRoom(after, [&](JoinedRoom& room) { room.info.name = message.to; });
    // Equal keys must be kept out, or the list would be written and then erased under the same
    // key. This runs whether or not the member is in the room.
    if (const auto people = values_.roomPeople.find(before); people != values_.roomPeople.end() && before != after) {
        RoomPeopleLists lists = values_.roomPeople;
        lists.insert_or_assign(after, lists.at(before));
        lists.erase(before);
        setRoomPeople(lists);
    }
    std::vector<RoomInfo> directory = values_.directory;
    const auto listed = std::find_if(directory.begin(), directory.end(),
                                     [&](const RoomInfo& room) { return lowercased(room.name) == before; });
    if (listed != directory.end()) {
        listed->name = message.to;
        setDirectory(directory);
    }
    // The line goes in by the new name, under which the room is now stored. An identical spelling
    // adds none.
    if (message.from != message.to) {
        appendToRoom(message.to, systemLine("This room is now called " + message.to + "."));
    }
}

void ChatClient::apply(const server::RoomClosed& message) {
    const std::string key = lowercased(message.room);
    // There is nothing to erase if the member has already left, as leave() drops the room at once.
    // The reason is recorded all the same and stays until a RoomState enters the room afresh.
    if (values_.rooms.erase(key) > 0) {
        emit roomsChanged();
    }
    KeyedText closed = values_.roomClosed;
    closed.insert_or_assign(key, message.reason);
    setRoomClosed(closed);
    Log::session().info("left " + message.room + ": " + message.reason);
}

void ChatClient::apply(const server::PropsChanged& message) {
    mutateRoom(message.room, [&](JoinedRoom& room) {
        if (const auto occupant = room.occupants.find(lowercased(message.name)); occupant != room.occupants.end()) {
            occupant->second.props = message.props;
        }
    });
    // The member's own props are updated even when the room isn't joined or doesn't list them.
    if (unicode::caseInsensitiveEqual(message.name, values_.screenName)) {
        setMyProps(message.props);
    }
}

void ChatClient::apply(const server::AvatarChanged& message) {
    mutateRoom(message.room, [&](JoinedRoom& room) {
        if (const auto occupant = room.occupants.find(lowercased(message.name)); occupant != room.occupants.end()) {
            occupant->second.avatar = message.avatar;
            occupant->second.icon = message.icon;
        }
    });
}

void ChatClient::apply(const server::PropOffered& message) {
    std::vector<PropOffer> offers = values_.propOffers;
    // The id is made here, so two offers alike in room, sender and emoji remain distinct entries.
    offers.push_back(PropOffer{.id = QUuid::createUuid(),
                               .room = message.room,
                               .from = message.from,
                               .emoji = message.emoji,
                               .media = message.media});
    setPropOffers(std::move(offers));
    environment_.services.sounds->play(SoundEvent::imReceived);
}

void ChatClient::apply(const server::Wardrobe& message) { setWardrobe(message.items); }

} // namespace velmorin
