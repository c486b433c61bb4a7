#pragma once
// The Reports pane's rules: the query, the empty list, what a row and the detail say, the five
// outcomes of the resolve form, the action it sends and how the form resets.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_query.hpp"
#include "protocol/records/admin/admin_report.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::ReportsPaneRules {

AdminQuery query(bool includeResolved);

struct Empty {
    std::string title;
    std::string_view symbol;

    bool operator==(const Empty&) const = default;
};
Empty empty(const std::optional<std::string>& loadError, bool includeResolved);

std::string reasonLabel(ReportReason reason);
// "Grace · by Ada"
Sentence byLine(const AdminReport& report);
// "Resolved: kick" for a resolved report; nothing for an open one.
std::optional<Sentence> resolvedLine(const AdminReport& report);

// "Report 12 · Spam"
std::string header(const AdminReport& report);
// "Grace  #1002"
Sentence about(const AdminReport& report);
// "(reported as …)" only when the names differ other than in letter case.
std::optional<Sentence> reportedAs(const AdminReport& report);
std::optional<Sentence> shared(const AdminReport& report);
std::optional<Sentence> room(const AdminReport& report);
Sentence from(const AdminReport& report);
std::optional<std::string> history(const AdminReport& report);
std::string evidenceTitle(const AdminReport& report);
inline constexpr std::string_view footnote = "\u2713 Verified lines are from encrypted IMs, and proven to be "
                                             "what was sent. Others are as the reporter's app "
                                             "shows them.";
// Hour and minute in the member's locale.
std::string lineTime(int64_t milliseconds);
// "Resolved <date>: <resolution> — <note>"
Sentence resolvedLabel(const AdminReport& report);

struct Choice {
    std::string_view title;
    std::string_view resolution;
};
inline constexpr std::array<Choice, 5> choices{{
    {"Dismiss (no action)", ReportResolution::dismiss},
    {"Warn them", ReportResolution::warn},
    {"Sign them off", ReportResolution::kick},
    {"Suspend", ReportResolution::suspend},
    {"Ban", ReportResolution::ban},
}};
std::string buttonTitle(const std::string& resolution);

struct Form {
    std::string resolution = std::string(ReportResolution::dismiss);
    int64_t days = 7;
    std::string reason;
    std::string warning;

    bool operator==(const Form&) const = default;
};
// Another report was chosen: the outcome, note and warning start over; the day count stays.
void resetForSelection(Form& form);
AdminAction resolve(const AdminReport& report, const Form& form);

} // namespace velmorin::ReportsPaneRules
