/*
 * Decides what the rooms list and detail say, which rooms a filter keeps and which action a button
 * sends, without widgets or stored state. A search has two steps: the rooms are folded once into
 * comparable keys, then each filter text is matched against those keys to give positions in the
 * original list. Texts and actions are built from a room's current flags, so a toggle's title and
 * its action have to read the same flag.
 */
#include "app/admin/rooms_pane_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/caseless_key.hpp"

#include <algorithm>

namespace velmorin::AdminRoomsRules {

using AdminTexts::decimal;

// Texts are compared by their caseless keys, so that canonically equivalent texts (a decomposed "é"
// and a composed one) match alike.
std::vector<std::size_t> shown(const std::vector<AdminRoom>& rooms, std::string_view filter) {
    // Folds the whole list on each call; a caller that filters per keystroke should keep the
    // folded rooms and use the other overload.
    return shown(folded(rooms), filter);
}

// One entry per room in the same order, since the search answers with positions.
std::vector<FoldedRoom> folded(const std::vector<AdminRoom>& rooms) {
    std::vector<FoldedRoom> fields;
    fields.reserve(rooms.size());
    for (const AdminRoom& room : rooms) {
        fields.push_back({OutsideText::caselessKey(room.name), OutsideText::caselessKey(room.owner),
                          unicode::caselessKey(room.category), OutsideText::caselessKey(room.topic)});
    }
    return fields;
}

std::vector<std::size_t> shown(const std::vector<FoldedRoom>& rooms, std::string_view filter) {
    // Blanks are trimmed and the filter is folded like the fields, or the two couldn't be
    // compared. A filter of blanks alone becomes empty and keeps every room.
    const std::string wanted = unicode::caselessKey(unicode::trimmedBlanks(filter));
    std::vector<std::size_t> positions;
    positions.reserve(rooms.size());
    for (std::size_t index = 0; index < rooms.size(); ++index) {
        const FoldedRoom& room = rooms[index];
        // Each field is searched alone, anywhere in it: "jazz" finds the topic "Late jazz", but
        // "ada jazz" doesn't find a room owned by Ada with that topic.
        if (wanted.empty() || std::any_of(room.begin(), room.end(), [&](const std::string& field) {
                return field.find(wanted) != std::string::npos;
            })) {
            positions.push_back(index);
        }
    }
    return positions;
}

std::string placeholder(std::size_t count) {
    return AdminTexts::counted(static_cast<int64_t>(count), "member room") +
           ". Built-in rooms are set in velmorind itself.";
}

// 3 reports with 1 open give "3 (1 open)", 3 with none open give "3", and 0 gives an empty cell.
std::string reportsCell(const AdminRoom& room) {
    if (room.reports == 0) {
        return {};
    }
    std::string cell = decimal(room.reports);
    if (room.openReports >= 1) {
        cell += " (" + decimal(room.openReports) + " open)";
    }
    return cell;
}

bool reportsAlarming(const AdminRoom& room) {
    return room.openReports >= 1;
}

// The owner's name goes in as outside text, apart from the pane's own words and number.
Sentence ownerText(const AdminRoom& room) {
    return Sentence::outside(room.owner) + Sentence::words("  #" + decimal(room.ownerNumber));
}

// One person in a locked room gives "1 person in it · locked"; 0 takes the plural.
std::string nowText(const AdminRoom& room) {
    return decimal(room.count) + (room.count == 1 ? " person" : " people") + " in it" +
           (room.locked ? " \u00B7 locked" : "");
}

std::string reportsText(const AdminRoom& room) {
    return decimal(room.reports) + ", " + decimal(room.openReports) + " open (under Reports)";
}

// Names what a click will do, so it is the opposite of the present state and must match
// toggleHidden.
std::string hideTitle(const AdminRoom& room) {
    return room.hidden ? "Show in Directory" : "Hide from Directory";
}

std::string pinTitle(const AdminRoom& room) {
    return room.pinned ? "Unpin" : "Pin to Top";
}

// The fixed choice comes first, where the category box puts its separator, and remains when there
// are no categories.
std::vector<std::string> categoryChoices(const std::vector<std::string>& categories) {
    std::vector<std::string> choices{std::string(RoomInfo::memberRooms)};
    choices.insert(choices.end(), categories.begin(), categories.end());
    return choices;
}

bool canHandOver(std::string_view newOwner) {
    return !unicode::trimmedBlanks(newOwner).empty();
}

// Nothing means the hand-over can go ahead. It asks canHandOver, so the hint and the check can't
// disagree.
std::optional<std::string_view> handOverNotYet(std::string_view newOwner) {
    if (!canHandOver(newOwner)) {
        return "Type the new owner's name or # to hand the room over.";
    }
    return std::nullopt;
}

Sentence deleteTitle(const AdminRoom& room) {
    return Sentence::of("Delete %1?", {room.name});
}

Sentence deleteMessage(const AdminRoom& room) {
    return Sentence::of("Everyone in it is shown out, and doors that led here disappear. %1 can't undo this.",
                        {room.owner});
}

// Line breaks go between entries, with none at the end: "Art" and "Music" give two lines, and no
// categories give an empty text.
std::string categoryText(const std::vector<std::string>& categories) {
    std::string text;
    for (std::size_t index = 0; index < categories.size(); ++index) {
        text += (index == 0 ? "" : "\n") + categories[index];
    }
    return text;
}

// The room is targeted by its name's bytes, not a shortened display form. The text depends on the
// kind: the new owner for a transfer, the category for a move.
AdminAction act(std::string_view kind, const AdminRoom& room, std::optional<std::string> text,
                std::optional<std::string> reason) {
    return AdminAction{.kind = std::string(kind),
                       .target = OutsideText::bytes(room.name),
                       .reason = std::move(reason),
                       .text = std::move(text)};
}

AdminAction toggleHidden(const AdminRoom& room) {
    return act(room.hidden ? AdminActionKind::showRoom : AdminActionKind::hideRoom, room);
}

AdminAction togglePinned(const AdminRoom& room) {
    return act(room.pinned ? AdminActionKind::unpinRoom : AdminActionKind::pinRoom, room);
}

// Has no target, as it concerns no single room. The text goes out as typed, without splitting or
// trimming.
AdminAction setCategories(const std::string& text) {
    return AdminAction{.kind = std::string(AdminActionKind::setCategories), .text = text};
}

} // namespace velmorin::AdminRoomsRules
