#pragma once
// What the IM window shows and decides, without a window: the buddy's status line, the name the
// window shows and sends, the buzz command and the shake's steps.
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/records/chat_line.hpp"
#include "clientkit/session/records/date.hpp"
#include "protocol/records/presence.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::IMWindowRules {

inline constexpr std::string_view titleSuffix = " \u2014 Instant Message";
inline constexpr std::string_view hostSubtitle =
    "\u2713 Velmorin's own account \u00B7 the operators read and answer it";
inline constexpr std::string_view prompt = "Say something\u2026";
inline constexpr std::string_view reportSource = "this conversation";
inline constexpr std::string_view warnMessage = "Warning raises their warning level, which slows down how "
                                                "fast they can send messages. A named warning counts "
                                                "for more; an anonymous one doesn't tell them it was you.";

// Horizontal offsets of the shake, one every 35 ms, from the window's place at the start.
inline constexpr std::array<int, 9> shakeOffsets{-12, 12, -10, 10, -7, 7, -4, 4, 0};
inline constexpr int shakeStepMilliseconds = 35;

// The status line without the warning level.
Sentence baseStatusText(const Presence& presence, Date now = ScreenClock::now());
// The status line, with " · Warning: N%" whenever the buddy has a warning level.
Sentence statusText(const Presence& presence, Date now = ScreenClock::now());

// The buddy's name as the list spells it, else the newest sender matching the key, else the name the
// window showed before (when it is the key's: the list is gone after a sign-off), else the key.
std::string displayName(const std::string& key, const std::optional<Presence>& presence,
                        const std::vector<ChatLine>& lines, const std::string& shownBefore = {});

// "Alice  #42", or the name alone without a number.
// The header's title: the name, and the member's number as the app's words after it.
Sentence title(const std::string& displayName, std::optional<int64_t> number);

// A draft that is "/buzz" once spaces and tabs around it are gone and letter case is ignored.
bool isBuzzCommand(std::string_view draft);
// Why the buzz button is grey: the connection's own words while it is down, or the buddy is offline.
std::optional<Sentence> buzzNotYet(const std::string& displayName, bool buddyOffline,
                                   std::optional<std::string_view> connectionRefusal);

} // namespace velmorin::IMWindowRules
