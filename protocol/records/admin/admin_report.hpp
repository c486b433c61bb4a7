#pragma once
// One abuse report as the operators see it, with its evidence and how it was resolved.
#include "protocol/records/messages/report_reason.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct AdminReport {
    // The report's identity; a resolve action names it as its "reportID".
    int64_t id = 0;
    ReportReason reason = ReportReason::spam;
    OutsideWords note;
    std::vector<ReportedLine> evidence;
    int64_t at = 0;
    // The member number of the member the report is about.
    int64_t target = 0;
    OutsideWords targetName;
    // The screen name the reporter gave, which may since have changed or differ in case.
    std::string reportedAs;
    int64_t reporter = 0;
    OutsideWords reporterName;
    std::optional<std::string> room;
    std::optional<std::string> share;
    bool open = false;
    // An open set: the resolution words of the resolve action and whatever else the server stored.
    std::optional<std::string> resolution;
    std::optional<OutsideWords> resolutionNote;
    std::optional<int64_t> resolvedAt;
    int64_t otherReports = 0;

    static constexpr auto fields() {
        return Fields{
            field("id", &AdminReport::id),
            field("reason", &AdminReport::reason),
            field("note", &AdminReport::note),
            field("evidence", &AdminReport::evidence),
            field("at", &AdminReport::at),
            field("target", &AdminReport::target),
            field("targetName", &AdminReport::targetName),
            field("reportedAs", &AdminReport::reportedAs),
            field("reporter", &AdminReport::reporter),
            field("reporterName", &AdminReport::reporterName),
            field("room", &AdminReport::room),
            field("share", &AdminReport::share),
            field("open", &AdminReport::open),
            field("resolution", &AdminReport::resolution),
            field("resolutionNote", &AdminReport::resolutionNote),
            field("resolvedAt", &AdminReport::resolvedAt),
            field("otherReports", &AdminReport::otherReports),
        };
    }
};

} // namespace velmorin
