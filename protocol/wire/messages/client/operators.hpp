#pragma once
// Client messages of reports to the operators and of the operators' own queries and actions.
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_query.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/messages/report_reason.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <iosfwd>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct Report {
    // Empty when a gallery share is reported.
    std::string name;
    ReportReason reason{};
    std::optional<std::string> note;
    std::optional<std::vector<ReportedLine>> evidence;
    std::optional<std::string> room;
    std::optional<std::string> share;

    static constexpr auto fields() {
        return Fields{field("name", &Report::name), field("reason", &Report::reason),
                      field("note", &Report::note), field("evidence", &Report::evidence),
                      field("room", &Report::room), field("share", &Report::share)};
    }
};

struct AdminQueryMessage {
    AdminQuery query;

    static constexpr auto fields() { return Fields{field("query", &AdminQueryMessage::query)}; }
};

struct AdminActionMessage {
    AdminAction action;

    static constexpr auto fields() { return Fields{field("action", &AdminActionMessage::action)}; }
};

// The action's password shows only as present.
void PrintTo(const AdminActionMessage& message, std::ostream* out);

// clang-format off
using OperatorCases = CaseList<
    Case<"report", Report>,
    Case<"adminQuery", AdminQueryMessage>,
    Case<"adminAction", AdminActionMessage>>;
// clang-format on

} // namespace velmorin::client
