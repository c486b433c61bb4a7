#pragma once
// The messages a server sends to a client, one case struct each (messages/server/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/server/buddy_list.hpp"
#include "protocol/wire/messages/server/session.hpp"

namespace velmorin {

// clang-format off
using ServerCases = CaseTable<Tagging::reply,
    Case<"welcome", server::Welcome>,
    Case<"signOnFailed", server::SignOnFailed>,
    Case<"error", server::Error>,
    Case<"ok", server::Ok>,
    Case<"sent", server::Sent>,
    Case<"buddies", server::Buddies>,
    Case<"presence", server::PresenceMessage>,
    Case<"typing", server::Typing>,
    Case<"host", server::Host>,
    Case<"firstSignOn", server::FirstSignOn>,
    Case<"appActivity", server::AppActivity>,
    Case<"customStatus", server::CustomStatusMessage>,
    Case<"myPresence", server::MyPresence>,
    Case<"pong", server::Pong>>;
// clang-format on

using ServerMessage = ServerCases::Message;

template <> struct MessageSetOf<ServerMessage> { using Cases = ServerCases; };

} // namespace velmorin
