#pragma once
// What the room settings sheet shows and sends, decided without a widget: who has the owner's
// powers, the steps of a save, the titled lists of the room's people with the change word of each
// list's "Remove", and the sheet's words.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/rooms/room_people.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::RoomSettingsRules {

inline constexpr int width = 480;
inline constexpr std::string_view titleSuffix = " Settings";
inline constexpr std::string_view nameHelp =
    "Only the owner can rename the room. Doors that lead here follow the new name.";
inline constexpr std::string_view lockedToggle = "Locked: only people on the list below can come in";
inline constexpr std::string_view peopleTitle = "People";
inline constexpr std::string_view newNamePrompt = "Screen name or #";
inline constexpr std::string_view allowIn = "Allow In";
inline constexpr std::string_view makeCoOwner = "Make Co-owner";
inline constexpr std::string_view remove = "Remove";
inline constexpr std::string_view deleteRoom = "Delete Room\u2026";
inline constexpr std::string_view deleteConfirm = "Delete Room";
inline constexpr std::string_view deleteMessage =
    "Everyone in it is shown out, and doors that led here disappear. This can't be undone.";

// The change words of one person's access.
inline constexpr std::string_view coOwner = "coOwner";
inline constexpr std::string_view notCoOwner = "notCoOwner";
inline constexpr std::string_view allow = "allow";
inline constexpr std::string_view disallow = "disallow";
inline constexpr std::string_view unremove = "unremove";

// The owner, or an operator: they may rename, make and unmake co-owners, and delete.
bool hasOwnerPowers(std::optional<int64_t> ownerNumber, std::optional<int64_t> accountNumber,
                    bool isOperator);

// Why "Allow In" and "Make Co-owner" are grey: no name typed.
std::optional<std::string_view> addNotYet(const std::string& typed);

// "Den Settings", the name an outside piece.
Sentence title(const RoomInfo& room);
// "Delete Den?"
Sentence deleteTitle(const RoomInfo& room);

struct Rename {
    std::string from;
    std::string to;

    bool operator==(const Rename&) const = default;
};
struct Save {
    // Renamed first, when present; the update waits for its answer.
    std::optional<Rename> rename;
    // The name the update goes out under.
    std::string room;
    std::string topic;
    std::string scene;
    bool locked = false;
    std::optional<std::string> category;

    bool operator==(const Save&) const = default;
};
struct Fields {
    std::string name;
    std::string topic;
    std::string scene;
    bool locked = false;
    std::string category;

    bool operator==(const Fields&) const = default;
};
// The fields as the room has them: what the sheet opens with.
Fields fieldsOf(const RoomInfo& room);
// The server changed the room from `was` to `now` while the member edits `typed`: each field the
// member left as `was` had it takes `now`'s value, so that Save never sends back what the server
// changed; each one the member changed stays theirs.
Fields followed(const Fields& typed, const Fields& was, const Fields& now);
// `current` is the room as the session knows it when Save is pressed, so that a second Save after a
// rename whose update failed updates under the new name.
Save save(const RoomInfo& current, const Fields& fields, bool topicRooms);

struct PeopleList {
    std::string title;
    std::vector<std::string> names;
    // The word "Remove" sends for a row; none: the rows have no button.
    std::optional<std::string> change;

    bool operator==(const PeopleList&) const = default;
};
// The three lists in order, with no list that has no names.
std::vector<PeopleList> peopleLists(const RoomPeople& people, bool ownerPowers);

} // namespace velmorin::RoomSettingsRules
