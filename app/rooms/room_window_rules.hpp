#pragma once
// What a room window shows and does, decided without a widget: which state it is in, its title, the
// text-only setting shared by a room and its overflow rooms, the identity of a newly drawn door, the
// prop offer it asks about, and which lines of the room its log shows.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/reports/report_target.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmorin::RoomWindowRules {

inline constexpr std::string_view textOnlySetting = "rooms.textOnly";
inline constexpr std::string_view closedTitle = "You Left the Room";
inline constexpr std::string_view notEnteredTitle = "Couldn't Enter the Room";
inline constexpr std::string_view enteringText = "Entering room\u2026";
// Why a draft kept on those pages waits.
inline constexpr std::string_view closedSendText = "Go back into the room to send this.";
inline constexpr std::string_view enteringSendText = "Send once you're in the room.";
inline constexpr std::string_view prompt = "Chat\u2026";
inline constexpr std::string_view declineLabel = "No Thanks";

// The room while the member is in it; why it closed; or the wait for the server's answer.
enum class Shown { room, closed, entering };
Shown shown(const JoinedRooms& rooms, const ClosedRooms& closed, const std::string& key);

// "Den — Games".
Sentence title(const RoomInfo& info);
Sentence reconnectingText(const RoomInfo& info);

// The key the text-only setting keeps for a room: the room it overflows, else its own name, in lower
// case.
std::string textOnlyKey(const RoomInfo& info);
std::set<std::string> textOnlyKeys(const std::string& setting);
bool isTextOnly(const std::string& setting, const RoomInfo& info);
// The setting with the room's key added or taken out: sorted, one key a line.
std::string withTextOnly(const std::string& setting, const RoomInfo& info, bool on);

// A new door's identity: "door" and the seconds since 1970 modulo 100000, or the next number after it
// (modulo 100000) that no door of the room has.
std::string newDoorID(int64_t secondsSince1970, const std::vector<Door>& doors);
// A door over the rectangle drawn (fractions, any corner first), with no target yet.
Door newDoor(std::string id, double x, double y, double width, double height);

// The offer this window asks about: the first of the queue, when it was made in the window's room.
std::optional<PropOffer> offerFor(const std::vector<PropOffer>& offers, const std::string& key);
Sentence offerTitle(const PropOffer& offer);
std::string acceptLabel(const PropOffer& offer);

// A report opened in the room, as the room is now: one about the room reports the room as it is (its
// owner, name and backdrop); one about someone in it keeps its lines and names the room by its name now.
ReportTarget followedReport(const ReportTarget& was, const RoomInfo& now);

// Whether the log leaves the line out: a message from a blocked member. The room's joins and leaves stay.
bool hidesLine(const ChatLine& line, const std::function<bool(const std::string&)>& isBlocked);
// The room's lines the log shows: none of a blocked member's. Each stays whole, as it came: the log
// cuts only what it draws of a long line, so its own words show and a copy gives the whole
// (chat_log_row.hpp).
std::vector<ChatLine> shownLines(const std::vector<ChatLine>& log,
                                 const std::function<bool(const std::string&)>& isBlocked);

} // namespace velmorin::RoomWindowRules
