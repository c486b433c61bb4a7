#pragma once
// Client messages of rooms: the directory, entering and leaving, talking and moving in a scene,
// the rooms the member owns, doors, and props with the wardrobe.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/prop.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct ListRooms {
    static constexpr auto fields() { return Fields{}; }
};

struct Join {
    std::string room;

    static constexpr auto fields() { return Fields{field("room", &Join::room)}; }
};

struct Leave {
    std::string room;

    static constexpr auto fields() { return Fields{field("room", &Leave::room)}; }
};

// The text travels as typed: a leading "^", "!" or ":" chooses the balloon on the receiving side.
struct Say {
    std::string room;
    std::string text;
    std::optional<TextStyle> style;

    static constexpr auto fields() {
        return Fields{field("room", &Say::room), field("text", &Say::text), field("style", &Say::style)};
    }
};

// The avatar's new centre, as fractions of the scene from its top-left corner.
struct Move {
    std::string room;
    double x = 0;
    double y = 0;

    static constexpr auto fields() {
        return Fields{field("room", &Move::room), field("x", &Move::x), field("y", &Move::y)};
    }
};

struct CreateRoom {
    std::string name;
    std::optional<std::string> topic;
    std::optional<std::string> scene;
    std::optional<std::string> category;

    static constexpr auto fields() {
        return Fields{field("name", &CreateRoom::name), field("topic", &CreateRoom::topic),
                      field("scene", &CreateRoom::scene), field("category", &CreateRoom::category)};
    }
};

// An absent field leaves that setting as it is.
struct UpdateRoom {
    std::string room;
    std::optional<std::string> topic;
    std::optional<std::string> scene;
    std::optional<bool> locked;
    std::optional<std::string> category;

    static constexpr auto fields() {
        return Fields{field("room", &UpdateRoom::room), field("topic", &UpdateRoom::topic),
                      field("scene", &UpdateRoom::scene), field("locked", &UpdateRoom::locked),
                      field("category", &UpdateRoom::category)};
    }
};

struct RenameRoom {
    std::string room;
    std::string to;

    static constexpr auto fields() {
        return Fields{field("room", &RenameRoom::room), field("to", &RenameRoom::to)};
    }
};

// Without `media` the room shows its built-in scene again.
struct SetBackdrop {
    std::string room;
    std::optional<std::string> media;

    static constexpr auto fields() {
        return Fields{field("room", &SetBackdrop::room), field("media", &SetBackdrop::media)};
    }
};

// The room's whole door list; an empty list removes every door.
struct SetDoors {
    std::string room;
    std::vector<Door> doors;

    static constexpr auto fields() {
        return Fields{field("room", &SetDoors::room), field("doors", &SetDoors::doors)};
    }
};

// One member's standing in a room. `change` is text on the wire; these are the words the client sends.
struct RoomAccess {
    std::string room;
    std::string name;
    std::string change;

    static constexpr std::string_view coOwner = "coOwner";
    static constexpr std::string_view notCoOwner = "notCoOwner";
    static constexpr std::string_view allow = "allow";
    static constexpr std::string_view disallow = "disallow";
    static constexpr std::string_view remove = "remove";
    static constexpr std::string_view unremove = "unremove";

    static constexpr auto fields() {
        return Fields{field("room", &RoomAccess::room), field("name", &RoomAccess::name),
                      field("change", &RoomAccess::change)};
    }
};

struct GetRoomPeople {
    std::string room;

    static constexpr auto fields() { return Fields{field("room", &GetRoomPeople::room)}; }
};

struct DeleteRoom {
    std::string room;

    static constexpr auto fields() { return Fields{field("room", &DeleteRoom::room)}; }
};

// Through the door with id `door` of the room the member is in.
struct Walk {
    std::string room;
    std::string door;

    static constexpr auto fields() { return Fields{field("room", &Walk::room), field("door", &Walk::door)}; }
};

// Every prop the member wears, in every room; an empty list takes them all off.
struct SetProps {
    std::vector<Prop> props;

    static constexpr auto fields() { return Fields{field("props", &SetProps::props)}; }
};

// Without `media` the offer is an emoji-only prop.
struct OfferProp {
    std::string room;
    std::string to;
    std::string emoji;
    std::optional<std::string> media;

    static constexpr auto fields() {
        return Fields{field("room", &OfferProp::room), field("to", &OfferProp::to),
                      field("emoji", &OfferProp::emoji), field("media", &OfferProp::media)};
    }
};

struct GetWardrobe {
    static constexpr auto fields() { return Fields{}; }
};

struct SaveProp {
    std::string media;
    std::string emoji;
    std::string name;

    static constexpr auto fields() {
        return Fields{field("media", &SaveProp::media), field("emoji", &SaveProp::emoji),
                      field("name", &SaveProp::name)};
    }
};

struct RemoveProp {
    std::string media;

    static constexpr auto fields() { return Fields{field("media", &RemoveProp::media)}; }
};

struct AcceptProp {
    std::string from;
    std::string media;

    static constexpr auto fields() {
        return Fields{field("from", &AcceptProp::from), field("media", &AcceptProp::media)};
    }
};

// clang-format off
using RoomCases = CaseList<
    Case<"listRooms", ListRooms>,
    Case<"join", Join>,
    Case<"leave", Leave>,
    Case<"say", Say>,
    Case<"move", Move>,
    Case<"createRoom", CreateRoom>,
    Case<"updateRoom", UpdateRoom>,
    Case<"renameRoom", RenameRoom>,
    Case<"setBackdrop", SetBackdrop>,
    Case<"setDoors", SetDoors>,
    Case<"roomAccess", RoomAccess>,
    Case<"getRoomPeople", GetRoomPeople>,
    Case<"deleteRoom", DeleteRoom>,
    Case<"walk", Walk>,
    Case<"setProps", SetProps>,
    Case<"offerProp", OfferProp>,
    Case<"getWardrobe", GetWardrobe>,
    Case<"saveProp", SaveProp>,
    Case<"removeProp", RemoveProp>,
    Case<"acceptProp", AcceptProp>>;
// clang-format on

} // namespace velmorin::client
