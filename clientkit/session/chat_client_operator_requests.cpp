// The lines that back a report to the operators, from whichever talk the report is about.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <algorithm>

namespace velmorin {

std::vector<ReportedLine> ChatClient::evidence(const std::string& with, int64_t limit) const {
    const auto conversation = conversations_->state().conversations.find(conversations_->currentKey(unicode::lowercased(with)));
    if (conversation == conversations_->state().conversations.end()) {
        return {};
    }
    // The franking proof travels with each line that has one, so the operators can check it.
    return reportedLines(conversation->second, limit, true, [](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message || line.kind == ChatLine::Kind::autoResponse;
    });
}

} // namespace velmorin
