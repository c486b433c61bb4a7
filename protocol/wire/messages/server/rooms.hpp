/*
 * Describes rooms at three levels: Rooms lists them, RoomState gives one room with its occupants,
 * and the smaller events change a part of that picture. Most events repeat the room in a `room`
 * field and name the occupant they concern, so a receiver finds the entry by both. Entered, Said
 * and PropOffered are also declared in RoomCases as lying within a roomState, matched by that
 * `room` field. Optional fields keep an absent value apart from an empty one.
 */
#pragma once
// Server messages of rooms: the directory, a room's state and its events, owners' people lists,
// props and the wardrobe.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/prop.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/rooms/room_people.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// Without `categories` the client keeps the ones it knows; an empty list clears them.
struct Rooms {
    std::vector<RoomInfo> list;
    // The optional keeps nullopt and an empty list apart. Code that turns an absent value into an
    // empty list, as value_or would, clears categories that should have been kept.
    std::optional<std::vector<std::string>> categories;

    static constexpr auto fields() {
        return Fields{field("list", &Rooms::list), field("categories", &Rooms::categories)};
    }
};

// The occupants include the member.
struct RoomState {
    RoomInfo room;
    std::vector<Occupant> occupants;

    static constexpr auto fields() {
        return Fields{field("room", &RoomState::room), field("occupants", &RoomState::occupants)};
    }
};

// Carries the same Occupant record as RoomState::occupants, so it has the form of one entry of
// that list.
struct Entered {
    std::string room;
    Occupant occupant;

    static constexpr auto fields() {
        return Fields{field("room", &Entered::room), field("occupant", &Entered::occupant)};
    }
};

// Identifies the occupant by name alone, unlike Entered, which brings the whole record.
struct Left {
    std::string room;
    OutsideWords name;

    static constexpr auto fields() { return Fields{field("room", &Left::room), field("name", &Left::name)}; }
};

// Without `at` the line is dated at its arrival.
struct Said {
    std::string room;
    OutsideWords from;
    OutsideWords text;
    // A line may come without an id, so code that matches or removes duplicate lines by id has to
    // allow for nullopt.
    std::optional<std::string> id;
    std::optional<int64_t> at;
    std::optional<TextStyle> style;

    static constexpr auto fields() {
        return Fields{field("room", &Said::room), field("from", &Said::from), field("text", &Said::text),
                      field("id", &Said::id),     field("at", &Said::at),     field("style", &Said::style)};
    }
};

struct Moved {
    std::string room;
    OutsideWords name;
    // Neither coordinate is checked for range by this struct, and a default-built message stands
    // at 0, 0.
    double x = 0;
    double y = 0;

    static constexpr auto fields() {
        return Fields{field("room", &Moved::room), field("name", &Moved::name), field("x", &Moved::x),
                      field("y", &Moved::y)};
    }
};

// Brings the room's info without occupants, so unlike RoomState it says nothing about who is
// there.
struct RoomChanged {
    RoomInfo room;

    static constexpr auto fields() { return Fields{field("room", &RoomChanged::room)}; }
};

// Named apart from the RoomPeople record it carries.
struct RoomPeopleMessage {
    std::string room;
    RoomPeople people;

    static constexpr auto fields() {
        return Fields{field("room", &RoomPeopleMessage::room), field("people", &RoomPeopleMessage::people)};
    }
};

// Has no `room` field, unlike the other room events, so code that picks the room by that field
// must treat this case on its own.
struct RoomRenamed {
    OutsideWords from;
    std::string to;

    static constexpr auto fields() {
        return Fields{field("from", &RoomRenamed::from), field("to", &RoomRenamed::to)};
    }
};

// `reason` is a sentence for the member, shown unchanged.
struct RoomClosed {
    std::string room;
    OutsideWords reason;

    static constexpr auto fields() {
        return Fields{field("room", &RoomClosed::room), field("reason", &RoomClosed::reason)};
    }
};

// Nothing marks a prop as added or removed; the message holds just a list, which may be empty.
struct PropsChanged {
    std::string room;
    OutsideWords name;
    std::vector<Prop> props;

    static constexpr auto fields() {
        return Fields{field("room", &PropsChanged::room), field("name", &PropsChanged::name),
                      field("props", &PropsChanged::props)};
    }
};

// Without `icon` the occupant has no buddy icon.
struct AvatarChanged {
    std::string room;
    OutsideWords name;
    std::string avatar;
    std::optional<std::string> icon;

    static constexpr auto fields() {
        return Fields{field("room", &AvatarChanged::room), field("name", &AvatarChanged::name),
                      field("avatar", &AvatarChanged::avatar), field("icon", &AvatarChanged::icon)};
    }
};

// Without `media` the offer is an emoji-only prop.
struct PropOffered {
    std::string room;
    OutsideWords from;
    // Stands beside `media` rather than in place of it, so an offer can carry both.
    OutsideWords emoji;
    std::optional<WardrobeItem> media;

    static constexpr auto fields() {
        return Fields{field("room", &PropOffered::room), field("from", &PropOffered::from),
                      field("emoji", &PropOffered::emoji), field("media", &PropOffered::media)};
    }
};

// Holds the same WardrobeItem record that PropOffered carries as its media.
struct Wardrobe {
    std::vector<WardrobeItem> items;

    static constexpr auto fields() { return Fields{field("items", &Wardrobe::items)}; }
};

// clang-format off
using RoomCases = CaseList<
    Case<"rooms", Rooms>,
    Case<"roomState", RoomState>,
    Case<"entered", Entered, Within<"roomState", "room">>,
    Case<"left", Left>,
    Case<"said", Said, Within<"roomState", "room">>,
    Case<"moved", Moved>,
    Case<"roomChanged", RoomChanged>,
    Case<"roomPeople", RoomPeopleMessage>,
    Case<"roomRenamed", RoomRenamed>,
    Case<"roomClosed", RoomClosed>,
    Case<"propsChanged", PropsChanged>,
    Case<"avatarChanged", AvatarChanged>,
    Case<"propOffered", PropOffered, Within<"roomState", "room">>,
    Case<"wardrobe", Wardrobe>>;
// clang-format on

} // namespace velmorin::server
