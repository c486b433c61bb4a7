#pragma once
// What one service buddy's row shows, decided from the presence alone (and whether the name is the
// service's own account): the avatar slot, the name's weight, the marks, the one secondary line and
// the tooltip. No skin is loaded yet, so the row uses the list's own font and colours.
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/records/date.hpp"
#include "protocol/records/presence.hpp"

#include <optional>
#include <string>

namespace velmorin {

struct BuddyRowLook {
    enum class Avatar { waiting, sleeping, picture };
    enum class Mark { none, away, busy };
    enum class Secondary { none, text, activity, idle };

    std::string statusWord;
    Avatar avatar = Avatar::picture;
    // "⏳", "💤" or the buddy's own emoji.
    std::string avatarText;
    bool semibold = true;
    bool italic = false;
    // The name in the secondary colour (idle and offline).
    bool dimmedName = false;
    // "(30%)" and "Warning level: 30%".
    std::optional<std::string> warning;
    std::string warningTooltip;
    bool hostMark = false;
    bool newBadge = false;
    std::optional<std::string> classicBadge;
    Secondary secondaryKind = Secondary::none;
    std::string secondary;
    // The activity's link button: "Join", "Watch" or "Open", with its address as the tooltip.
    std::optional<std::string> actionTitle;
    std::optional<std::string> actionURL;
    Mark mark = Mark::none;
    // Their message came while the session's windows were taken: it waits for the member, who
    // opens it from the row or the Window menu. Set by whoever knows the conversations.
    bool waiting = false;
    std::string tooltip;

    static BuddyRowLook of(const Presence& buddy, bool isHost, Date now = ScreenClock::now());
};

} // namespace velmorin
