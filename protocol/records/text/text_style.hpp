#pragma once
// The formatting a member attaches to a message: font, size and colour of the whole text, and spans
// (positions in UTF-16 code units) that colour, resize or highlight parts of it.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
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
            return std::tuple{field("from", &Span::from), field("to", &Span::to), field("color", &Span::color),
                              field("size", &Span::size), field("back", &Span::back)};
        }
    };

    std::optional<std::string> font;
    std::optional<std::string> size;
    std::optional<std::string> color;
    std::optional<std::vector<Span>> spans;

    static constexpr auto fields() {
        return std::tuple{field("font", &TextStyle::font), field("size", &TextStyle::size),
                          field("color", &TextStyle::color), field("spans", &TextStyle::spans)};
    }
};

} // namespace velmorin
