#pragma once
// The messages a client sends to a server, one case struct each (messages/client/), in declaration
// order. A case is one struct and one row here; the struct is named after the case in upper camel
// case, with "Message" appended where that would clash with a record it carries.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/client/buddy_list.hpp"
#include "protocol/wire/messages/client/session.hpp"

namespace velmorin {

// clang-format off
using ClientCases = CaseTable<Tagging::request,
    Case<"register", client::Register>,
    Case<"signOn", client::SignOn>,
    Case<"setStatus", client::SetStatus>,
    Case<"setCustomStatus", client::SetCustomStatus>,
    Case<"setActivity", client::SetActivity>,
    Case<"setInvisible", client::SetInvisible>,
    Case<"setVisibleTo", client::SetVisibleTo>,
    Case<"setAvatar", client::SetAvatar>,
    Case<"im", client::Im>,
    Case<"typing", client::Typing>,
    Case<"setBackground", client::SetBackground>,
    Case<"rename", client::Rename>,
    Case<"setIcon", client::SetIcon>,
    Case<"signOff", client::SignOff>,
    Case<"getStats", client::GetStats>,
    Case<"ping", client::Ping>>;
// clang-format on

using ClientMessage = ClientCases::Message;

template <> struct MessageSetOf<ClientMessage> { using Cases = ClientCases; };

} // namespace velmorin
