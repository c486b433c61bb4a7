/*
 * Judges a typed screen name and words the refusal. All the rules sit in judge, which goes from
 * cheap checks to dearer ones and returns at the first that fails; addable runs it again and hands
 * back the trimmed name, while refusal only turns a verdict into text.
 */
#include "clientkit/buddylist/buddy_name_rule.hpp"

#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::BuddyNameRule {

namespace {

// Embeddings, overrides and isolates: a name holding one reorders the words shown around it.
bool turnsDirection(char32_t scalar) {
    return (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069);
}

bool refused(char32_t scalar) {
    using unicode::GeneralCategory;
    const GeneralCategory category = unicode::generalCategory(scalar);
    return category == GeneralCategory::Cc || category == GeneralCategory::Cs ||
           category == GeneralCategory::Zl || category == GeneralCategory::Zp || turnsDirection(scalar);
}

} // namespace

Verdict judge(std::string_view typed) {
    // Cheap bounds first: a pasted megabyte is refused without reading it as characters.
    if (typed.size() > longestBytes * 4) {
        return Verdict::tooLong;
    }
    // Read as it came: trimming would mend broken bytes into replacement characters.
    if (!unicode::isValidUtf8(typed)) {
        return Verdict::notAName;
    }
    const std::string name = unicode::trimmedBlanks(typed);
    if (name.empty()) {
        return Verdict::empty;
    }
    if (name.size() > longestBytes) {
        return Verdict::tooLong;
    }
    const std::u32string scalars = unicode::scalars(name);
    if (std::any_of(scalars.begin(), scalars.end(), refused)) {
        return Verdict::notAName;
    }
    // Counted last, on text known to be valid. Forty plain letters are only 40 bytes and pass the
    // byte limit, but are refused here.
    if (unicode::graphemeCount(name) > longest) {
        return Verdict::tooLong;
    }
    return Verdict::addable;
}

std::optional<std::string> refusal(Verdict verdict) {
    switch (verdict) {
    case Verdict::addable:
        return std::nullopt;
    case Verdict::empty:
        return "Type a screen name or number to add.";
    case Verdict::tooLong:
        // Stops the build when the limit changes without the sentence below.
        static_assert(longest == 32, "the words name the longest");
        return "A screen name is at most 32 characters.";
    case Verdict::notAName:
        return "A screen name can't hold control characters, line breaks or marks that turn the text "
               "around.";
    }
    return std::nullopt;
}

std::optional<std::string> addable(std::string_view typed) {
    if (judge(typed) != Verdict::addable) {
        return std::nullopt;
    }
    return unicode::trimmedBlanks(typed);
}

} // namespace velmorin::BuddyNameRule
