#pragma once
// What the operators' inbox and the host chat window say, as plain functions: the service account's
// name, the inbox's empty state and previews, the host chat's lines, and their dates in the member's
// locale.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/chat_line.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/admin/host_inbox.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin::HostChatRules {

// The service account's name, or "Velmorin" while the session knows none.
OutsideWords hostName(const std::optional<HostAccount>& host);

// The inbox.
std::string emptyTitle(bool loaded);
Sentence emptyDescription(const OutsideWords& hostName);
// The member's own words alone; an operator's or the service's with who wrote them.
Sentence preview(const HostConversation& conversation);
// "yesterday", "5 minutes ago": relative, named where the language has a name, wide units.
std::string relativeTime(int64_t atMilliseconds, int64_t nowMilliseconds, std::string_view locale);

// The host chat.
// The host's name is the server's: each sentence holds it as a piece of its own.
Sentence title(const OutsideWords& hostName, const std::string& member);
Sentence subtitle(const OutsideWords& hostName);
Sentence placeholder(const OutsideWords& hostName);
OutsideWords author(const HostMessage& message, const std::string& member, const OutsideWords& hostName);
// The byline of a host-side message, the operator's name a piece of its own; none for the member's own.
std::optional<Sentence> byline(const HostMessage& message);
// A message as a line of the log: the author's name, the text as it was sent, its moment, and an id that
// is the same each time the message is read.
ChatLine line(const HostMessage& message, const std::string& member, const OutsideWords& hostName);
// What the window says while the session it answered in is gone.
inline constexpr std::string_view signedOff = "You're signed off. Sign on again to reply.";
inline constexpr std::string_view reconnecting = "Reconnecting\u2026 You can reply once you're back on.";
// Medium date and short time.
std::string messageTime(int64_t atMilliseconds, std::string_view locale);
// The reply as sent: without white space at either end; none when nothing is left.
std::optional<std::string> reply(const std::string& draft);
// Why Send is grey beside a draft that has something in it: the reply is on its way, or there is
// nothing but white space to send. An empty draft's reason is the field's own prompt.
std::optional<std::string_view> sendNotYet(const std::string& draft, bool sending);

} // namespace velmorin::HostChatRules
