/*
 * Stateless functions that turn session records into what a room window shows, stores and asks;
 * whatever they need is passed in. The text-only functions all parse the stored setting with
 * `textOnlyKeys` and look rooms up by `textOnlyKey`, so a room and its overflow rooms switch
 * together. The blocked test comes in as a function, which lets one rule judge a single line and a
 * whole log.
 */
#include "app/rooms/room_window_rules.hpp"

#include "app/rooms/room_toolbar_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin::RoomWindowRules {

// Membership is tested first, so a key in both collections shows the room, and a key in neither
// shows the wait.
Shown shown(const JoinedRooms& rooms, const ClosedRooms& closed, const std::string& key) {
    if (rooms.contains(key)) {
        return Shown::room;
    }
    return closed.contains(key) ? Shown::closed : Shown::entering;
}

Sentence title(const RoomInfo& info) {
    return Sentence::of("%1 \u2014 %2", {info.name, info.category});
}

Sentence reconnectingText(const RoomInfo& info) {
    return Sentence::of("Reconnecting\u2026 you'll be back in %1 automatically.", {info.name});
}

// A room "Den 2" that overflows "Den" gives "den", the same key as "Den" itself.
std::string textOnlyKey(const RoomInfo& info) {
    return unicode::lowercased(info.overflowOf ? *info.overflowOf : OutsideText::bytes(info.name));
}

std::set<std::string> textOnlyKeys(const std::string& setting) {
    std::set<std::string> keys;
    std::size_t start = 0;
    while (start <= setting.size()) {
        // `min` turns "not found" into the end of the text, so the last key needs no newline after
        // it. "den\n\nlobby" gives "den", skips the empty line where end equals start, then gives
        // "lobby".
        const std::size_t end = std::min(setting.find('\n', start), setting.size());
        if (end > start) {
            keys.insert(setting.substr(start, end - start));
        }
        start = end + 1;
    }
    return keys;
}

bool isTextOnly(const std::string& setting, const RoomInfo& info) {
    return textOnlyKeys(setting).contains(textOnlyKey(info));
}

std::string withTextOnly(const std::string& setting, const RoomInfo& info, bool on) {
    std::set<std::string> keys = textOnlyKeys(setting);
    if (on) {
        keys.insert(textOnlyKey(info));
    } else {
        keys.erase(textOnlyKey(info));
    }
    std::string joined;
    // Joining from a set drops blank lines and duplicates the old setting held; with no keys left
    // the result is an empty string.
    for (const std::string& key : keys) {
        joined += (joined.empty() ? "" : "\n") + key;
    }
    return joined;
}

std::string newDoorID(int64_t secondsSince1970, const std::vector<Door>& doors) {
    constexpr int64_t numbers = 100000;
    // The second modulo brings a time before 1970 into range: -1 becomes 99999 instead of a
    // negative number.
    const int64_t first = ((secondsSince1970 % numbers) + numbers) % numbers;
    for (int64_t step = 0; step < numbers; ++step) {
        // Wraps round at the top: when first is 99999 and "door99999" is taken, "door0" is tried
        // next.
        const std::string id = "door" + std::to_string((first + step) % numbers);
        if (std::none_of(doors.begin(), doors.end(), [&](const Door& door) { return door.id == id; })) {
            return id;
        }
    }
    return "door" + std::to_string(first);
}

Door newDoor(std::string id, double x, double y, double width, double height) {
    return Door{.id = std::move(id),
                .x = width < 0 ? x + width : x,
                .y = height < 0 ? y + height : y,
                .width = std::abs(width),
                .height = std::abs(height)};
}

std::optional<PropOffer> offerFor(const std::vector<PropOffer>& offers, const std::string& key) {
    // Only the front of the queue counts, so an offer made in this room waits behind one from
    // another room. `key` must already be in lower case, as only the offer's room is lowered here.
    if (offers.empty() || unicode::lowercased(offers.front().room) != key) {
        return std::nullopt;
    }
    return offers.front();
}

Sentence offerTitle(const PropOffer& offer) {
    // The sender's name and the prop's are pieces of their own, each cut to a name's length and
    // isolated, so that a 10,000-character or turned name can't widen the alert or turn "offered you"
    // around, and a copy gives them as sent.
    if (!offer.media) {
        return Sentence::of("%1 offered you %2", {offer.from, offer.emoji});
    }
    // A prop without a name gets a wording of its own, as this one would show empty quotes.
    if (!offer.media->name.empty()) {
        return Sentence::of("%1 offered you \u201C%2\u201D %3",
                            {offer.from, offer.media->name, offer.media->emoji});
    }
    return Sentence::of("%1 offered you a picture prop %2", {offer.from, offer.media->emoji});
}

std::string acceptLabel(const PropOffer& offer) {
    return offer.media ? "Keep and Wear It" : "Wear It";
}

ReportTarget followedReport(const ReportTarget& was, const RoomInfo& now) {
    if (was.room) {
        return RoomToolbarRules::reportTarget(now);
    }
    ReportTarget followed = was;
    followed.source = OutsideText::bytes(now.name);
    return followed;
}

bool hidesLine(const ChatLine& line, const std::function<bool(const std::string&)>& isBlocked) {
    // The kind is checked first, so `isBlocked` is asked only about messages.
    return line.kind == ChatLine::Kind::message && isBlocked(OutsideText::bytes(line.from));
}

std::vector<ChatLine> shownLines(const std::vector<ChatLine>& log,
                                 const std::function<bool(const std::string&)>& isBlocked) {
    std::vector<ChatLine> shown;
    shown.reserve(log.size());
    for (const ChatLine& line : log) {
        if (!hidesLine(line, isBlocked)) {
            shown.push_back(line);
        }
    }
    return shown;
}

} // namespace velmorin::RoomWindowRules
