/*
 * Turns an activity into display text and into a copy with bounded fields. The cleaning passes
 * each text through clip, which filters scalars, trims and then cuts; a lost title or kind drops
 * the whole activity, while a lost detail, source or link drops only that field. The display line
 * is built from the fields as they are, so cleaning has to be done beforehand by whoever needs it.
 */
#include "protocol/records/presence.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <array>
#include <utility>

namespace velmorin {
namespace {

// These limits count graphemes, not bytes, so a cut never splits a character built from several
// scalars.
constexpr std::size_t kindLength = 16;
constexpr std::size_t sourceLength = 32;
constexpr std::size_t urlLength = 500;

bool isLineBreak(char32_t scalar) {
    return (scalar >= U'\n' && scalar <= U'\r') || scalar == U'\u0085' || scalar == U'\u2028' ||
           scalar == U'\u2029';
}

bool isSpaceSeparator(char32_t scalar) {
    return unicode::generalCategory(scalar) == unicode::GeneralCategory::Zs;
}

// One line of clean text, trimmed of spaces and cut to the activity's length; nothing when empty.
std::optional<std::string> clip(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    std::u32string kept;
    for (char32_t scalar : unicode::scalars(*text)) {
        // Each break becomes its own space, so CR LF gives two.
        if (isLineBreak(scalar)) {
            kept.push_back(U' ');
        } else if (TextLimits::isCleanScalar(scalar)) {
            kept.push_back(scalar);
        }
    }
    // Trimming waits until the filter is done, since a dropped scalar may have hidden a space at
    // either end.
    std::size_t first = 0;
    std::size_t last = kept.size();
    while (first < last && isSpaceSeparator(kept[first])) {
        ++first;
    }
    while (last > first && isSpaceSeparator(kept[last - 1])) {
        --last;
    }
    if (first == last) {
        return std::nullopt;
    }
    const std::string trimmed = unicode::fromScalars(std::u32string_view(kept).substr(first, last - first));
    // Cutting after the trim keeps leading spaces from using up the length.
    return unicode::graphemePrefix(trimmed, static_cast<std::size_t>(Activity::maximumLength));
}

std::optional<OutsideWords> clip(const std::optional<OutsideWords>& text) {
    if (!text) {
        return std::nullopt;
    }
    // The argument is an optional std::string, so this calls the overload above and not itself.
    auto clean = clip(std::optional(utf8Of(*text)));
    return clean ? std::optional<OutsideWords>(std::move(*clean)) : std::nullopt;
}

} // namespace

std::string_view Activity::emoji() const {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> emojis{{
        {music, "\U0001F3B5"},
        {game, "\U0001F3AE"},
        {watching, "\U0001F4FA"},
        {live, "\U0001F534"},
    }};
    for (const auto& [word, symbol] : emojis) {
        if (kind == word) {
            return symbol;
        }
    }
    // Kinds are an open set, so an unknown word still gets a symbol.
    return "\u2728";
}

std::string_view Activity::actionTitle() const {
    if (kind == game) {
        return "Join";
    }
    if (kind == watching || kind == live) {
        return "Watch";
    }
    return "Open";
}

OutsideWords Activity::shown() const {
    std::string line = std::string(emoji()) + " " + utf8Of(title);
    if (detail) {
        line += " \u2014 " + utf8Of(*detail);
    }
    return line;
}

std::optional<Activity> Activity::cleaned() const {
    auto cleanTitle = clip(std::optional(utf8Of(title)));
    if (!cleanTitle) {
        return std::nullopt;
    }
    auto cleanKind = clip(std::optional(kind));
    if (!cleanKind) {
        return std::nullopt;
    }
    std::optional<std::string> link;
    // A link that is too long is dropped, not cut, because a shortened address could lead
    // elsewhere. The prefix test is case-sensitive.
    if (url && url->starts_with("https://") && unicode::graphemeCount(*url) <= urlLength) {
        link = url;
    }
    auto cleanSource = clip(source);
    if (cleanSource) {
        // Clip allows up to 100 characters; the source has this tighter bound of 32.
        cleanSource = unicode::graphemePrefix(*cleanSource, sourceLength);
    }
    // The app field isn't named here, so it stays absent in the copy.
    return Activity{
        .kind = unicode::graphemePrefix(*cleanKind, kindLength),
        .title = std::move(*cleanTitle),
        .detail = clip(detail),
        .source = std::move(cleanSource),
        .url = std::move(link),
    };
}

} // namespace velmorin
