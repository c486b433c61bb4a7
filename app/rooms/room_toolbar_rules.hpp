#pragma once
// Which of the room toolbar's controls show, and what "Report Room" reports, decided without a widget.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/reports/report_target.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <optional>
#include <string>

namespace velmorin::RoomToolbarRules {

inline constexpr std::string_view textOnlyOffTip = "Hide the scene and just read the conversation";
inline constexpr std::string_view textOnlyOnTip = "Show the scene again";
inline constexpr std::string_view editDoorsTip = "Drag on the scene to add a door; click a door to change it";
inline constexpr std::string_view reportTip = "Tell the operators about this room's name, topic, or picture";

struct Controls {
    // "Sam's room" and "Overflow room: Den was full": sentences, so that a long name is cut on its own
    // and the app's words show.
    std::optional<Sentence> ownerLabel;
    // "lock.fill" or "house".
    std::string ownerSymbol;
    std::optional<Sentence> overflowLabel;
    bool props = false;
    bool editDoors = false;
    bool settings = false;
    bool report = false;

    bool operator==(const Controls&) const = default;
};
Controls controls(const RoomInfo& room, bool textOnly);

// The line a room report offers as evidence: the room's name and its backdrop.
ReportedLine reportEvidence(const RoomInfo& room);
// What "Report Room" reports: the room's owner, with that line, naming the room.
ReportTarget reportTarget(const RoomInfo& room);

} // namespace velmorin::RoomToolbarRules
