#pragma once
// What a report is about: the member, the evidence lines, where they come from (shown in the report
// sheet) and the room, when it happened in one.
#include "protocol/records/messages/reported_line.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct ReportTarget {
    std::string name;
    std::vector<ReportedLine> evidence;
    std::string source;
    std::optional<std::string> room;

    // A sheet for a target is keyed by it: the name, lower-cased.
    std::string id() const;

    bool operator==(const ReportTarget&) const = default;
};

} // namespace velmorin
