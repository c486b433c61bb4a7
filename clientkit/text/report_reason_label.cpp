/*
 * Maps each report reason to fixed English wording; the views refer to string literals, so they
 * never dangle.
 */
#include "clientkit/text/report_reason_label.hpp"

namespace velmorin {

std::string_view label(ReportReason reason) {
    switch (reason) {
    case ReportReason::spam:
        return "Spam";
    case ReportReason::harassment:
        return "Harassment or bullying";
    case ReportReason::impersonation:
        return "Pretending to be someone else";
    case ReportReason::inappropriate:
        return "Offensive name, profile, or avatar";
    case ReportReason::other:
        return "Something else";
    }
    // A value outside the cases above gets an empty view.
    return {};
}

} // namespace velmorin
