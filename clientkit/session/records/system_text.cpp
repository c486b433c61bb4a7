/*
 * Builds texts whose spans mark the outside pieces by byte offset, and keeps those offsets right
 * when texts are joined.
 */
#include "clientkit/session/records/system_text.hpp"

namespace velmorin {

SystemText SystemText::words(std::string made) {
    SystemText text("");
    text.text = std::move(made);
    return text;
}

SystemText SystemText::outside(std::string_view sent) {
    SystemText text("");
    text.text = std::string(sent);
    // An empty piece gets no span, so no span made here is empty.
    if (!sent.empty()) {
        text.spans.push_back({.from = 0, .to = static_cast<int64_t>(sent.size())});
    }
    return text;
}

SystemText SystemText::said(std::string_view sent) {
    SystemText text = outside(sent);
    for (TextSpan& span : text.spans) {
        span.said = true;
    }
    return text;
}

SystemText SystemText::noted(std::string written, std::vector<TextSpan> spans) {
    SystemText text = words(std::move(written));
    text.spans = std::move(spans);
    return text;
}

SystemText& SystemText::operator+=(const SystemText& more) {
    // Taken before the text grows: joining "Hi " and an outside "Ada" moves the span 0 to 3 by 3,
    // to 3 to 6.
    const auto offset = static_cast<int64_t>(text.size());
    for (const TextSpan& span : more.spans) {
        spans.push_back({.from = span.from + offset, .to = span.to + offset, .said = span.said});
    }
    text += more.text;
    return *this;
}

SystemText operator+(SystemText first, const SystemText& second) {
    first += second;
    return first;
}

} // namespace velmorin
