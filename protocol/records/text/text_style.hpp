#pragma once
// The formatting a member attaches to a message: font, size and colour of the whole text, and spans
// (positions in UTF-16 code units) that colour, resize or highlight parts of it. Decoding accepts any
// values; `cleaned()` and `cleaned(text)` are a style's only validation, run before sending and drawing.
#include "protocol/records/coding/record.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct TextStyle {
    struct Span {
        int64_t from = 0;
        int64_t to = 0;
        std::optional<std::string> color;
        std::optional<std::string> size;
        std::optional<std::string> back;

        static constexpr auto fields() {
            return Fields{field("from", &Span::from), field("to", &Span::to), field("color", &Span::color),
                          field("size", &Span::size), field("back", &Span::back)};
        }
    };

    std::optional<std::string> font;
    std::optional<std::string> size;
    std::optional<std::string> color;
    std::optional<std::vector<Span>> spans;

    static constexpr auto fields() {
        return Fields{field("font", &TextStyle::font), field("size", &TextStyle::size),
                      field("color", &TextStyle::color), field("spans", &TextStyle::spans)};
    }

    // Typeface words; "sans" is the default.
    static constexpr std::array<std::string_view, 5> fonts{"sans", "serif", "comic", "mono", "script"};
    // Size words; "normal" is the default.
    static constexpr std::array<std::string_view, 5> sizes{"small", "normal", "large", "larger", "huge"};
    // The colour word that gives every character its own colour.
    static constexpr std::string_view rainbow = "rainbow";
    // The most spans `cleaned(text)` reads from a style, so a peer's style costs bounded work.
    static constexpr std::size_t spanLimit = 100;

    // The style for a message sent without spans; absent when nothing but defaults is left.
    std::optional<TextStyle> cleaned() const;
    // The style made valid for the text: spans clamped into it, off the middle of surrogate pairs,
    // sorted, without overlaps and with equal neighbours merged. Absent when nothing is left.
    std::optional<TextStyle> cleaned(std::string_view text) const;
    // Every span shifted; positions saturate at the ends of the 64-bit range instead of overflowing.
    TextStyle moved(int64_t offset) const;
    // The font, size and colour as they are (not cleaned); absent when all three are.
    std::optional<TextStyle> withoutSpans() const;

    // The size factor of the style's own size.
    double scale() const;
    // The size factor of a size word relative to the base font size; 1 for absent or unknown words.
    static double scale(const std::optional<std::string>& size);
};

} // namespace velmorin
