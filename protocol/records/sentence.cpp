/*
 * Builds text in which spans mark the parts that came from outside, and splits it back into marked
 * and unmarked pieces. Spans are byte offsets into the UTF-8 text, so whatever joins sentences has
 * to shift them along with the text.
 */
#include "protocol/records/sentence.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <algorithm>

namespace velmorin {

Sentence Sentence::words(std::string_view made) {
    Sentence text;
    text.text = std::string(made);
    return text;
}

Sentence Sentence::outside(const OutsideWords& sent) {
    Sentence text;
    text.text = utf8Of(sent);
    // Empty words get no span, so pieces() doesn't yield an empty outside piece for them.
    if (!sent.empty()) {
        text.spans.push_back({.from = 0, .to = static_cast<int64_t>(sent.size())});
    }
    return text;
}

Sentence Sentence::said(const OutsideWords& sent) {
    Sentence text = outside(sent);
    for (TextSpan& span : text.spans) {
        span.said = true;
    }
    return text;
}

Sentence Sentence::noted(const OutsideWords& written, std::vector<TextSpan> spans) {
    Sentence text;
    text.text = utf8Of(written);
    // The spans are stored unchecked; pieces() bounds them when it reads them.
    text.spans = std::move(spans);
    return text;
}

Sentence Sentence::of(std::string_view pattern, std::initializer_list<OutsideWords> outside) {
    Sentence made;
    std::size_t from = 0;
    for (std::size_t at = 0; at + 1 < pattern.size(); ++at) {
        const char digit = pattern[at + 1];
        // With one outside word "Ann", "%1 left" becomes "Ann left" with span 0 to 3, while "%0"
        // and "%2" stay as written. Only the pattern is scanned, so a "%1" inside an outside word
        // is never replaced.
        if (pattern[at] != '%' || digit < '1' || digit > '9' ||
            static_cast<std::size_t>(digit - '1') >= outside.size()) {
            continue;
        }
        made.text.append(pattern.substr(from, at - from));
        made += Sentence::outside(*(outside.begin() + (digit - '1')));
        from = at + 2;
        ++at;
    }
    made.text.append(pattern.substr(std::min(from, pattern.size())));
    return made;
}

std::vector<Sentence::Piece> Sentence::pieces() const {
    std::vector<Piece> made;
    const std::string_view whole = text;
    std::size_t from = 0;
    for (const TextSpan& span : spans) {
        // Clamping to the previous end keeps pieces in order and free of overlap: in ten bytes,
        // spans 0-4 and 2-6 give 0-4 and 4-6. Negative offsets become 0 before the cast, which
        // would otherwise make them huge.
        const auto start =
            std::clamp(static_cast<std::size_t>(std::max<int64_t>(span.from, 0)), from, whole.size());
        const auto end =
            std::clamp(static_cast<std::size_t>(std::max<int64_t>(span.to, 0)), start, whole.size());
        if (start > from) {
            made.push_back({.text = whole.substr(from, start - from)});
        }
        made.push_back({.text = whole.substr(start, end - start), .outside = true, .said = span.said});
        from = end;
    }
    if (from < whole.size()) {
        made.push_back({.text = whole.substr(from)});
    }
    return made;
}

Sentence& Sentence::operator+=(const Sentence& more) {
    // The offset must be read before the text grows, as it is where the added text will begin.
    const auto offset = static_cast<int64_t>(text.size());
    for (const TextSpan& span : more.spans) {
        spans.push_back({.from = span.from + offset, .to = span.to + offset, .said = span.said});
    }
    text += more.text;
    return *this;
}

Sentence operator+(Sentence first, const Sentence& second) {
    first += second;
    return first;
}

} // namespace velmorin
