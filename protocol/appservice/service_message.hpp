#pragma once
// The messages the server sends to an app service, in declaration order; one case struct each
// (service_message_cases.hpp; the answers ok, sent and error are the chat protocol's) and one row here.
// Frames carry the answering direction's "re" tag.
#include "protocol/appservice/service_message_cases.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/messages/server/buddy_list.hpp"
#include "protocol/wire/messages/server/session.hpp"

namespace velmorin {

// clang-format off
using ServiceMessageCases = CaseTable<Tagging::reply,
    Case<"serviceWelcome", service_message::ServiceWelcome>,
    Case<"account", service_message::Account>,
    Case<"member", service_message::Member>,
    Case<"buddies", service_message::Buddies>,
    Case<"accountChanged", service_message::AccountChanged>,
    Case<"accountDeleted", service_message::AccountDeleted>,
    Case<"presenceChanged", service_message::PresenceChanged>,
    Case<"profileChanged", service_message::ProfileChanged>,
    Case<"challengeAccepted", service_message::ChallengeAccepted>,
    Case<"recordAsked", service_message::RecordAsked>,
    Case<"ok", server::Ok>,
    Case<"sent", server::Sent>,
    Case<"error", server::Error>>;
// clang-format on

using ServiceMessage = ServiceMessageCases::Message;

template <> struct MessageSetOf<ServiceMessage> { using Cases = ServiceMessageCases; };

} // namespace velmorin
