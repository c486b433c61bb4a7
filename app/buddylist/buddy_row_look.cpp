/*
 * Works out a buddy row's whole appearance from a Presence, a host flag and the current time,
 * keeping no state between calls. BuddyRowLook::of fills a fresh look field by field and hands it
 * to secondaryLine for the one line of extra text. A pending request and the offline status
 * override much of the rest, so the branches test them early.
 */
#include "app/buddylist/buddy_row_look.hpp"

#include "clientkit/buddylist/idle_texts.hpp"
#include "protocol/records/warning_levels.hpp"
#include "protocol/unicode/blanks.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace velmorin {
namespace {

// The first branch that matches wins, so their order is the priority: pending, away message,
// custom status, activity, idle time. An away buddy without a message falls through to the custom
// status or activity, and an idle buddy with a custom status shows that and not the idle time.
void secondaryLine(BuddyRowLook& look, const Presence& buddy, Date now) {
    const bool offline = buddy.status == Status::offline;
    using Secondary = BuddyRowLook::Secondary;
    if (buddy.pending == true) {
        look.secondaryKind = Secondary::text;
        look.secondary = "Waiting for them to accept";
    } else if (buddy.status == Status::away && buddy.awayMessage) {
        look.secondaryKind = Secondary::text;
        look.secondary = OutsideText::bytes(*buddy.awayMessage);
    } else if (buddy.custom) {
        // Stops here even offline, where it shows nothing.
        if (!offline) {
            look.secondaryKind = Secondary::text;
            look.secondary = OutsideText::bytes(shown(*buddy.custom));
        }
    } else if (buddy.activity) {
        if (!offline) {
            look.secondaryKind = Secondary::activity;
            look.secondary = OutsideText::bytes(buddy.activity->shown());
            // Title and address are set together, so a row without a link has neither.
            if (buddy.activity->url) {
                look.actionTitle = std::string(buddy.activity->actionTitle());
                look.actionURL = buddy.activity->url;
            }
        }
    } else if (buddy.status == Status::idle) {
        // Without a known start the joined text is "Idle ", which the trimming turns into "Idle".
        look.secondaryKind = Secondary::idle;
        look.secondary = unicode::trimmedBlanks(
            "Idle " + (buddy.idleSince ? IdleTime::shortText(*buddy.idleSince, now) : ""));
    }
}

} // namespace

BuddyRowLook BuddyRowLook::of(const Presence& buddy, bool isHost, Date now) {
    BuddyRowLook look;
    const bool offline = buddy.status == Status::offline;
    look.statusWord = std::string(wordOf(buddy.status));
    // Pending comes before offline: a buddy who is both gets the hourglass, not the sleeping
    // picture.
    if (buddy.pending == true) {
        look.avatar = Avatar::waiting;
        look.avatarText = "\u23F3";
    } else if (offline) {
        look.avatar = Avatar::sleeping;
        look.avatarText = "\U0001F4A4";
    } else {
        look.avatarText = buddy.avatar;
    }
    look.semibold = !offline;
    look.italic = buddy.status == Status::away;
    look.dimmedName = buddy.status == Status::idle || offline;
    if (buddy.warning && !offline) {
        const int64_t level = WarningLevels::percent(*buddy.warning);
        look.warning = fmt::format("({}%)", level);
        look.warningTooltip = fmt::format("Warning level: {}%", level);
    }
    look.hostMark = isHost;
    look.newBadge = buddy.newMember == true && !offline;
    if (buddy.classic && !offline) {
        look.classicBadge = buddy.classic;
    }
    secondaryLine(look, buddy, now);
    // Away beats busy, so an away buddy whose custom status is busy still gets the away mark.
    if (buddy.status == Status::away) {
        look.mark = Mark::away;
    } else if (buddy.custom && !offline && buddy.custom->busy == true) {
        look.mark = Mark::busy;
    }
    // The tooltip tests neither pending nor offline, so it can hold a custom status or activity
    // that the row itself leaves out.
    std::vector<std::string> lines;
    if (buddy.awayMessage) {
        lines.push_back(OutsideText::bytes(*buddy.awayMessage));
    } else if (buddy.custom) {
        lines.push_back(OutsideText::bytes(shown(*buddy.custom)));
    }
    if (buddy.activity) {
        lines.push_back(OutsideText::bytes(buddy.activity->shown()) +
                        (buddy.activity->source ? " (" + *buddy.activity->source + ")" : ""));
    }
    look.tooltip = fmt::format("{}", fmt::join(lines, "\n"));
    return look;
}

} // namespace velmorin
