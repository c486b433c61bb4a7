/*
 * Works out what the room settings sheet shows and what a save sends, as functions without shared
 * state. fieldsOf takes the editable values from a room record, followed merges a server change
 * into a member's unsaved edits, and save compares the edits with the current room to choose the
 * steps. The rest decides powers, titles and the lists of people.
 */
#include "app/rooms/room_settings_rules.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "protocol/unicode/blanks.hpp"

namespace velmorin::RoomSettingsRules {

bool hasOwnerPowers(std::optional<int64_t> ownerNumber, std::optional<int64_t> accountNumber,
                    bool isOperator) {
    // Both numbers must be present: comparing the optionals directly would make two absent numbers
    // equal and grant the powers.
    return isOperator || (ownerNumber && accountNumber && *ownerNumber == *accountNumber);
}

std::optional<std::string_view> addNotYet(const std::string& typed) {
    if (unicode::trimmedBlanks(typed).empty()) {
        return "Type a screen name or # first.";
    }
    return std::nullopt;
}

Sentence title(const RoomInfo& room) {
    return Sentence::outside(room.name) + Sentence::words(titleSuffix);
}

Sentence deleteTitle(const RoomInfo& room) {
    return Sentence::of("Delete %1?", {room.name});
}

Fields fieldsOf(const RoomInfo& room) {
    return {.name = OutsideText::bytes(room.name),
            .topic = OutsideText::bytes(room.topic),
            .scene = room.scene,
            .locked = room.locked.value_or(false),
            .category = room.category};
}

Fields followed(const Fields& typed, const Fields& was, const Fields& now) {
    Fields shown = typed;
    // Taking a pointer to member lets one body serve the text fields and the bool. If the topic
    // was "Tea" and is now "Jazz", an untouched "Tea" becomes "Jazz" while a typed "Chess" stays.
    // A field typed back to its old value counts as untouched.
    const auto follow = [&](auto Fields::*field) {
        if (typed.*field == was.*field) {
            shown.*field = now.*field;
        }
    };
    follow(&Fields::name);
    follow(&Fields::topic);
    follow(&Fields::scene);
    follow(&Fields::locked);
    follow(&Fields::category);
    return shown;
}

Save save(const RoomInfo& current, const Fields& fields, bool topicRooms) {
    // Topic, scene and lock are filled in whether or not they changed; only the rename and the
    // category depend on a difference.
    Save steps{.room = OutsideText::bytes(current.name),
               .topic = fields.topic,
               .scene = fields.scene,
               .locked = fields.locked};
    const std::string name = unicode::trimmedBlanks(fields.name);
    // Letter case counts: changing only the case is a rename.
    if (!name.empty() && name != current.name) {
        steps.rename = Rename{.from = OutsideText::bytes(current.name), .to = name};
        // The update follows the rename, so it has to address the room by its new name.
        steps.room = name;
    }
    // Left absent when unchanged or when topicRooms is false, even if the field differs.
    if (topicRooms && fields.category != current.category) {
        steps.category = fields.category;
    }
    return steps;
}

std::vector<PeopleList> peopleLists(const RoomPeople& people, bool ownerPowers) {
    std::vector<std::string> removed;
    // The table is kept in plain byte order, which for UTF-8 is the order of the scalar values.
    for (const auto& [name, until] : people.removed) {
        removed.push_back(name);
    }
    // Only the co-owner list depends on the owner's powers for its change word; the other two
    // carry theirs for whoever sees the sheet.
    const std::vector<PeopleList> all{
        {.title = "Co-owners (can change the room, and let people in or out)",
         .names = people.coOwners,
         .change = ownerPowers ? std::optional<std::string>(notCoOwner) : std::nullopt},
        {.title = "Allowed in while locked", .names = people.allowed, .change = std::string(disallow)},
        {.title = "Removed for now", .names = removed, .change = std::string(unremove)},
    };
    std::vector<PeopleList> shown;
    for (const PeopleList& list : all) {
        if (!list.names.empty()) {
            shown.push_back(list);
        }
    }
    return shown;
}

} // namespace velmorin::RoomSettingsRules
