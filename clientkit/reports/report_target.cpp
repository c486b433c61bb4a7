/*
 * Gives targets whose names differ only in case one id.
 */
#include "clientkit/reports/report_target.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin {

std::string ReportTarget::id() const {
    return unicode::lowercased(name);
}

} // namespace velmorin
