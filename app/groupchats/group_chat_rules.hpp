#pragma once
// What the group-chat views say and in which order, as plain functions: the window's lines, the
// buddy list's section, the chat's menu, the people picker and the sheets' sums.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/chats/group_chat.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::GroupChatRules {

// The window.

// "3 people · 2 online", and " · 1 invited" when someone is invited and `withInvited`.
enum class Invitees { shown, left };
std::string counts(const GroupChat& chat, Invitees invitees);
// The title with the mute mark, as the strip and the section show it.
Sentence markedTitle(const OutsideWords& title, const GroupChat& chat);
Sentence windowTitle(const OutsideWords& title);
// Who is writing: none for nobody; names in code-point order, as many as the others a chat can hold,
// and how many more beyond them.
std::optional<Sentence> typingLine(const std::set<std::string>& typers);
inline constexpr auto typersNamed = static_cast<std::size_t>(GroupChat::maximumMembers - 1);
inline constexpr std::string_view prompt = "Say something to everyone\u2026";
inline constexpr std::string_view absentTitle = "Not in This Group Chat";
// Why the window has no chat: the member signed off (every chat comes back at the next sign-on), or
// the chat is gone.
enum class Absence { signedOff, leftOrDeleted };
std::string_view absentText(Absence absence);
// Why a draft kept while the chat is away waits.
inline constexpr std::string_view absentSendText = "You're not in this group chat now.";

// What goes out for a draft: the text without white space at either end, the spans moved left by
// the white space cut at the front (in UTF-16 units); none when nothing is left.
struct Outgoing {
    std::string text;
    std::vector<TextStyle::Span> spans;
};
std::optional<Outgoing> outgoing(const std::string& draft, const std::vector<TextStyle::Span>& spans);

// The section.

// Newest activity first; a chat without a time counts as 0. The chats as they are held, never copied.
std::vector<const GroupChat*> sortedChats(const GroupChatsByID& chats);
std::string sectionHeader(std::size_t chats);
// "Carol invited you": the name a piece of its own, so that it can't turn or hide the words after it.
Sentence invitedBy(const GroupChatInvite& invite);
inline constexpr std::string_view emptyHint =
    "Talk with a few buddies at once: New Group Chat, under \uFF0B.";
// The unread badge, only from 1 up.
std::optional<std::string> unreadBadge(const GroupChat& chat);

// The menu.

enum class MenuCommand { open, invite, rename, mute, leave };
struct MenuEntry {
    // Empty for the divider.
    std::string label;
    std::optional<MenuCommand> command;
    bool destructive = false;
};
enum class OpenItem { shown, left };
std::vector<MenuEntry> menu(const GroupChat& chat, OpenItem open);

// The people picker.

// The buddies the checklist offers: not waiting for an answer, not excluded (by lower-cased name),
// those not offline first, then by lower-cased name in code-point order.
std::vector<Presence> pickable(const Buddies& buddies, const std::set<std::string>& excluding);
// The ticked names in code-point order, then the pieces of the free text cut at commas and trimmed
// of blanks, empties dropped; nothing is merged.
std::vector<std::string> names(const std::set<std::string>& picked, const std::string& others);
// Whether `a` comes before `b` in code-point order, canonically equivalent texts being equal.
bool codePointLess(std::string_view a, std::string_view b);
// The lower-cased names of the chat's members and invitees.
std::set<std::string> inChat(const GroupChat& chat);
inline constexpr std::string_view pickerEmpty = "Add buddies to pick them here.";
inline constexpr std::string_view pickerPlaceholder =
    "Someone not on your list (screen names or #, separated by commas)";

// The sheets.

// "Talk with up to 19 people at once. …"
std::string newChatCaption();
inline constexpr std::string_view pickSomeone = "Pick at least one person.";
// How many of the names asked for are neither in nor invited to the returned chat: each name once
// (ignoring case), matched by name, or by number for "#42" and "42".
std::size_t notInvited(const std::vector<std::string>& asked, const GroupChat& chat);
// "One person couldn't be invited." / "3 people couldn't be invited."; none for 0.
std::optional<std::string> shortfall(std::size_t count);
Sentence joinedRefusals(const std::vector<Sentence>& refusals);

} // namespace velmorin::GroupChatRules
