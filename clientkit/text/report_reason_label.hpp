#pragma once
// What the report form and the operators' reports pane show for each reason.
#include "protocol/records/messages/report_reason.hpp"

#include <string_view>

namespace velmorin {

std::string_view label(ReportReason reason);

} // namespace velmorin
