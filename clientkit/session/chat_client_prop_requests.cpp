// Props: wearing them (applied before the server hears of it), offering them to others, answering
// offers, and the wardrobe of saved picture props.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/records/prop_spot.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <variant>

namespace velmorin {

// Replaces everything worn with this list. The member's own entry in each joined room is found by
// the lowercased screen name, and roomsChanged goes out once however many rooms hold it. The
// server is told even when no room does.
void ChatClient::setProps(const std::vector<Prop>& props) {
    setMyProps(props);
    const std::string me = unicode::lowercased(values_.screenName);
    bool changed = false;
    for (auto& [key, room] : values_.rooms) {
        if (const auto occupant = room.occupants.find(me); occupant != room.occupants.end()) {
            occupant->second.props = props;
            changed = true;
        }
    }
    if (changed) {
        emit roomsChanged();
    }
    send(client::SetProps{.props = props});
}

// Finds a place for one more prop and hands the whole list to setProps. A position already set on
// the prop is overwritten.
void ChatClient::putOn(Prop prop) {
    std::vector<Prop> worn = values_.myProps;
    PropSpot spot = PropSpots::around.front();
    if (!worn.empty()) {
        // Takes the first spot, in the order of the list, whose x and y no worn prop shares
        // exactly. With only the front spot occupied, the search moves on to the next; with every
        // spot occupied, the new prop goes to the right hand, over what is there.
        const auto free = std::find_if(PropSpots::around.begin(), PropSpots::around.end(), [&](PropSpot candidate) {
            return std::none_of(worn.begin(), worn.end(), [&](const Prop& other) {
                return other.x == PropSpots::x(candidate) && other.y == PropSpots::y(candidate);
            });
        });
        spot = free != PropSpots::around.end() ? *free : PropSpot::rightHand;
        // Taken with every worn prop in place; only then does the last one come off to make room.
        if (static_cast<int64_t>(worn.size()) >= Prop::maximumWorn) {
            // A list of exactly the maximum length ends at that length again: one off, one on.
            worn.pop_back();
        }
    }
    prop.x = PropSpots::x(spot);
    prop.y = PropSpots::y(spot);
    worn.push_back(std::move(prop));
    setProps(worn);
}

void ChatClient::offerProp(const std::string& emoji, const std::optional<std::string>& media, const std::string& to,
                           const std::string& room) {
    send(client::OfferProp{.room = room, .to = to, .emoji = emoji, .media = media});
}

void ChatClient::acceptProp(const QUuid& offer) {
    const auto found =
        std::find_if(values_.propOffers.begin(), values_.propOffers.end(), [&](const PropOffer& pending) { return pending.id == offer; });
    if (found == values_.propOffers.end()) {
        return;
    }
    // Copied because declineProp replaces the list the iterator points into.
    const PropOffer accepted = *found;
    // The offer leaves the list before the server answers, so accepting it twice finds nothing the
    // second time, and a refusal doesn't bring it back.
    declineProp(offer);
    // An emoji prop goes on at once; a picture is worn only after the server answers with the
    // wardrobe.
    if (!accepted.media) {
        putOn(Prop{.emoji = accepted.emoji});
        return;
    }
    const WardrobeItem item = *accepted.media;
    request(client::AcceptProp{.from = accepted.from, .media = item.media.id},
            [this, room = accepted.room, item](const ServerMessage& reply) {
                if (const auto* error = std::get_if<server::Error>(&reply)) {
                    noteInRoom(room, error->message);
                } else if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
                    setWardrobe(wardrobe->items);
                    putOn(Prop{.emoji = item.emoji, .media = item.media.id, .url = item.media.url});
                }
                return true;
            });
}

// Drops the offer from the session's own list; no message to the one who offered is sent here.
void ChatClient::declineProp(const QUuid& offer) {
    std::vector<PropOffer> offers = values_.propOffers;
    std::erase_if(offers, [&](const PropOffer& pending) { return pending.id == offer; });
    setPropOffers(std::move(offers));
}

void ChatClient::saveProp(const std::string& media, const std::string& emoji, const std::string& name,
                          RefusalDone done) {
    request(client::SaveProp{.media = media, .emoji = emoji, .name = name}, [this, done](const ServerMessage& reply) {
        if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
            setWardrobe(wardrobe->items);
            // Called after the wardrobe is set, so the caller is told of success with the new
            // items in place.
            done(std::nullopt);
        } else if (const auto* error = std::get_if<server::Error>(&reply)) {
            done(error->message);
        }
        return true;
    });
}

void ChatClient::removeProp(const std::string& media) {
    request(client::RemoveProp{.media = media}, [this](const ServerMessage& reply) {
        if (const auto* wardrobe = std::get_if<server::Wardrobe>(&reply)) {
            setWardrobe(wardrobe->items);
        }
        // The dispatcher applies the same answer as well.
        return false;
    });
}

} // namespace velmorin
