#pragma once
// A message drawn: its markup, the sender's style kept readable on the surface, rainbow colours,
// emoji for typed emoticons, an optional colour for all unhighlighted text and clickable web links,
// as runs of text with plain attributes that any text view can turn into its own formats.
#include "clientkit/text/web_links.hpp"
#include "protocol/records/text/text_style.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::StyledText {

// The chat-log font of the loaded skin, which the appearance store sets whenever it loads a skin and
// the views read while drawing; main thread only. Absent and 1 without a skin.
inline std::optional<std::string> logFont;
// The skin's log font size divided by the log's base size of 13.
inline double logFontScale = 1.0;

struct Options {
    // Points; a log draws at 13, a room balloon at 12.
    double size = 13;
    // "#rrggbb" of the surface the text is drawn on.
    std::string background = "#ffffff";
    bool emoticons = true;
    // False drops the sender's font, size, colour and spans; markup still counts.
    bool showStyle = true;
    // "#rrggbb" for all text without a highlight.
    std::optional<std::string> colorOverride;
    bool links = true;
};

struct Run {
    std::string text;
    // "serif", "comic", "mono" or "script"; absent for the log's own font. Which typeface a word
    // means, and the larger size of "script", belong to the view.
    std::optional<std::string> font;
    double pointSize = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // "#rrggbb"; absent: the view's text colour.
    std::optional<std::string> color;
    // "#rrggbb" background behind the text.
    std::optional<std::string> highlight;
    // What a click opens.
    std::optional<std::string> link;

    bool operator==(const Run&) const = default;
};

std::vector<Run> attributed(std::string_view text, const std::optional<TextStyle>& style,
                            const Options& options);

// "#ffffff" on a dark background, "#000000" on a light one or one that is no colour.
std::string foreground(std::string_view background);

} // namespace velmorin::StyledText
