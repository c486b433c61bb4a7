/*
 * Reduces a style holding arbitrary values to one that can be sent or drawn. The attributes of the
 * whole text are checked first; spans are then cleaned against the text's UTF-16 form, cut at
 * their boundaries into segments, given attributes in span order and joined again where touching
 * neighbours look alike. The cleaning for a text starts from the cleaning without one, so segments
 * are compared with valid base values. Moving, dropping spans and scaling take the values as they
 * stand and validate nothing.
 */
#include "protocol/records/text/text_style.hpp"

#include "crypto/encoding/hex.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <limits>

namespace velmorin {
namespace {

enum class Rainbow { allowed, refused };

// The array type fits both the fonts and the sizes because each has five words; adding a word to
// one list means changing this signature.
bool isOneOf(const std::string& word, const std::array<std::string_view, 5>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool isHexDigit(char c) {
    return crypto::hexDigit(c).has_value();
}

std::optional<std::string> cleanColor(const std::optional<std::string>& color, Rainbow rainbow) {
    if (!color) {
        return std::nullopt;
    }
    // Lowercasing before the checks accepts "#FF0000" and also makes equal colours compare equal
    // when segments are merged.
    std::string lower = unicode::lowercased(*color);
    if (lower == TextStyle::rainbow) {
        switch (rainbow) {
        case Rainbow::allowed:
            return lower;
        case Rainbow::refused:
            return std::nullopt;
        }
    }
    if (lower.size() == 7 && lower[0] == '#' && std::all_of(lower.begin() + 1, lower.end(), isHexDigit)) {
        return lower;
    }
    return std::nullopt;
}

// The word when it is one of `words` other than the default, else absent.
std::optional<std::string> cleanWord(const std::optional<std::string>& word,
                                     const std::array<std::string_view, 5>& words,
                                     std::string_view fallback) {
    // The default word is dropped, so a style that only says "sans" and "normal" counts as empty.
    if (word && *word != fallback && isOneOf(*word, words)) {
        return word;
    }
    return std::nullopt;
}

// A position clamped into the text and moved off the second half of a surrogate pair, so that a
// span never splits one.
int64_t cleanPosition(int64_t position, std::u16string_view units) {
    const auto length = static_cast<int64_t>(units.size());
    int64_t clamped = std::clamp<int64_t>(position, 0, length);
    // At the end of the text there is no unit to read, and position 0 has nothing before it to
    // step back to.
    if (clamped > 0 && clamped < length) {
        const char16_t unit = units[static_cast<std::size_t>(clamped)];
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            --clamped;
        }
    }
    return clamped;
}

// Unlike the base size, a span's "normal" is kept here, since it can shrink part of a text whose
// base size is larger.
std::optional<TextStyle::Span> cleanSpan(const TextStyle::Span& span, std::u16string_view units) {
    TextStyle::Span clean{
        .from = cleanPosition(span.from, units),
        .to = cleanPosition(span.to, units),
        .color = cleanColor(span.color, Rainbow::allowed),
        .size = span.size && isOneOf(*span.size, TextStyle::sizes) ? span.size : std::nullopt,
        .back = cleanColor(span.back, Rainbow::refused),
    };
    // Clamping can collapse a span: ends at 1 and 2, with a surrogate pair filling units 1 and 2,
    // both become 1 and the span is dropped.
    if (clean.from >= clean.to || (!clean.color && !clean.size && !clean.back)) {
        return std::nullopt;
    }
    return clean;
}

bool sameLook(const TextStyle::Span& a, const TextStyle::Span& b) {
    return a.color == b.color && a.size == b.size && a.back == b.back;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum only overflows when both numbers have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

} // namespace

std::optional<TextStyle> TextStyle::cleaned() const {
    TextStyle clean{
        .font = cleanWord(font, fonts, "sans"),
        .size = cleanWord(size, sizes, "normal"),
        .color = cleanColor(color, Rainbow::allowed),
    };
    if (!clean.font && !clean.size && !clean.color) {
        return std::nullopt;
    }
    return clean;
}

std::optional<TextStyle> TextStyle::cleaned(std::string_view text) const {
    const TextStyle base = cleaned().value_or(TextStyle{});
    const std::u16string units = unicode::toUtf16(text);

    // Only the first spanLimit spans are read, whether or not they survive cleaning.
    std::vector<Span> kept;
    if (spans) {
        const std::size_t read = std::min(spans->size(), spanLimit);
        for (std::size_t i = 0; i < read; ++i) {
            if (auto span = cleanSpan((*spans)[i], units)) {
                kept.push_back(std::move(*span));
            }
        }
    }

    // Spans 0 to 10 in red and 5 to 15 in large give boundaries 0, 5, 10 and 15, hence three
    // segments: red, red and large, large.
    std::vector<int64_t> boundaries;
    for (const Span& span : kept) {
        boundaries.push_back(span.from);
        boundaries.push_back(span.to);
    }
    std::sort(boundaries.begin(), boundaries.end());
    // Without removing duplicates, spans sharing an end would produce empty segments.
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    const std::string baseSize = base.size.value_or("normal");
    std::vector<Span> result;
    for (std::size_t i = 1; i < boundaries.size(); ++i) {
        Span segment{.from = boundaries[i - 1], .to = boundaries[i]};
        // Attribute by attribute, the last covering span that has it wins.
        for (const Span& span : kept) {
            // The ends of the kept spans are all boundaries, so a segment lies wholly inside or
            // wholly outside a span, and partial overlap cannot occur here.
            if (span.from <= segment.from && span.to >= segment.to) {
                if (span.color) {
                    segment.color = span.color;
                }
                if (span.size) {
                    segment.size = span.size;
                }
                if (span.back) {
                    segment.back = span.back;
                }
            }
        }
        if (segment.color == base.color) {
            segment.color.reset();
        }
        // An absent base size was read as "normal" above, so a "normal" span vanishes on a plain
        // text but stays on a "huge" one.
        if (segment.size == baseSize) {
            segment.size.reset();
        }
        if (!segment.color && !segment.size && !segment.back) {
            continue;
        }
        // The positions must touch, because skipped segments leave gaps; red from 0 to 5 and red
        // from 5 to 9 become one span from 0 to 9.
        if (!result.empty() && result.back().to == segment.from && sameLook(result.back(), segment)) {
            result.back().to = segment.to;
        } else {
            result.push_back(std::move(segment));
        }
    }

    TextStyle clean = base;
    if (!result.empty()) {
        clean.spans = std::move(result);
    }
    if (!clean.font && !clean.size && !clean.color && !clean.spans) {
        return std::nullopt;
    }
    return clean;
}

// Positions may end up negative or past the text; they are only brought back into range by
// cleaning against a text.
TextStyle TextStyle::moved(int64_t offset) const {
    TextStyle copy = *this;
    if (copy.spans) {
        for (Span& span : *copy.spans) {
            span.from = saturatingAdd(span.from, offset);
            span.to = saturatingAdd(span.to, offset);
        }
    }
    return copy;
}

std::optional<TextStyle> TextStyle::withoutSpans() const {
    if (!font && !size && !color) {
        return std::nullopt;
    }
    return TextStyle{.font = font, .size = size, .color = color};
}

double TextStyle::scale() const {
    return scale(size);
}

double TextStyle::scale(const std::optional<std::string>& size) {
    static constexpr std::array<std::pair<std::string_view, double>, 5> factors{{
        {"small", 0.85},
        {"normal", 1.0},
        {"large", 1.2},
        {"larger", 1.45},
        {"huge", 1.8},
    }};
    if (size) {
        for (const auto& [word, factor] : factors) {
            if (word == *size) {
                return factor;
            }
        }
    }
    return 1.0;
}

} // namespace velmorin
