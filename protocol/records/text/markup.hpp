#pragma once
// Inline emphasis in message texts: "*" bold, "_" italic, "__" underline, "~" strike. A marker counts
// only at a word's edge with a matching partner; web links are never read for markers; anything else
// stays as typed. `layout` combines the emphasis with a message's TextStyle into pieces ready to draw.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct Markup {
    Markup() = delete;

    // Text with one set of emphasis flags. An in-memory value; never sent.
    struct Run {
        std::string text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;

        static constexpr auto fields() {
            return Fields{field("text", &Run::text), field("bold", &Run::bold), field("italic", &Run::italic),
                          field("underline", &Run::underline), field("strike", &Run::strike)};
        }
    };

    // A stretch of one run with one colour (already readable on its surface), size word and highlight.
    struct Piece {
        Run run;
        std::optional<std::string> color; // "rainbow" or "#rrggbb"; absent: the view's text colour
        std::optional<std::string> size;  // absent: "normal"
        std::optional<std::string> back;  // highlight "#rrggbb"

        const std::string& text() const { return run.text; }
        double scale() const { return TextStyle::scale(size); }

        static constexpr auto fields() {
            return Fields{field("run", &Piece::run), field("color", &Piece::color),
                          field("size", &Piece::size), field("back", &Piece::back)};
        }
    };

    // A run with the start of each of its characters in the whole text, in UTF-16 code units counted
    // with the markers, the unit of style span positions.
    struct IndexedRun {
        Run run;
        std::vector<int64_t> starts;

        static constexpr auto fields() {
            return Fields{field("run", &IndexedRun::run), field("starts", &IndexedRun::starts)};
        }
    };

    static std::vector<IndexedRun> indexed(std::string_view text);
    static std::vector<Run> parse(std::string_view text);
    // The text without the markers that formed pairs.
    static std::string plain(std::string_view text);
    // `background` is the surface's colour and `foreground` its default text colour, both "#rrggbb".
    static std::vector<Piece> layout(std::string_view text, const std::optional<TextStyle>& style,
                                     std::string_view background, std::string_view foreground);
    // The same into `pieces`, which it replaces: a reader of many lines keeps their room from one line
    // to the next rather than handing a long line's pages back to the system after each.
    static void layout(std::string_view text, const std::optional<TextStyle>& style,
                       std::string_view background, std::string_view foreground, std::vector<Piece>& pieces);
    // How many pieces such a reader keeps room for: those of any ordinary line, and of the longest
    // lines a hostile sender makes, without holding on to more.
    static constexpr std::size_t keptPieces = 1 << 16;
};

} // namespace velmorin
