#pragma once
// The messages an app service sends to the server, in declaration order; one case struct each
// (service_request_cases.hpp) and one row here. Frames carry the asking direction's "id" tag.
#include "protocol/appservice/service_request_cases.hpp"
#include "protocol/wire/coding/case_table.hpp"

namespace velmorin {

// clang-format off
using ServiceRequestCases = CaseTable<Tagging::request,
    Case<"lookup", service_request::Lookup>,
    Case<"setActivity", service_request::SetActivity>,
    Case<"sendIM", service_request::SendIM>,
    Case<"report", service_request::Report>,
    Case<"describe", service_request::Describe>,
    Case<"challengeTable", service_request::ChallengeTable>,
    Case<"record", service_request::RecordMessage>,
    Case<"getMember", service_request::GetMember>,
    Case<"getBuddies", service_request::GetBuddies>,
    Case<"setPage", service_request::SetPage>,
    Case<"setWaiting", service_request::SetWaiting>,
    Case<"noteProblem", service_request::NoteProblem>>;
// clang-format on

using ServiceRequest = ServiceRequestCases::Message;

template <> struct MessageSetOf<ServiceRequest> { using Cases = ServiceRequestCases; };

} // namespace velmorin
