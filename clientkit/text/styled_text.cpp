#include "clientkit/text/styled_text.hpp"

#include "clientkit/text/character.hpp"
#include "clientkit/text/emoticons.hpp"
#include "protocol/records/text/markup.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::StyledText {
namespace {

// Only real colours reach the view; a colour text that does not parse is not applied.
std::optional<std::string> colorOf(const std::optional<std::string>& text) {
    return text && ReadableColor::components(*text) ? text : std::nullopt;
}

struct Segment {
    std::string_view text;
    const WebLink* link = nullptr;
};

// A piece's text cut where links start and end, into `segments`, which the caller keeps from one
// piece to the next. `offset` is where the piece starts in the joined text of all pieces, in the
// UTF-16 units the links count in; cuts land between characters. `passed` counts the links that
// end before the piece, pieces being cut in order.
void segmentsOf(std::string_view text, int64_t offset, const std::vector<WebLink>& links, std::size_t& passed,
                std::vector<Segment>& segments) {
    segments.clear();
    if (links.empty()) {
        segments.push_back({text, nullptr});
        return;
    }
    // A character and a unit a byte: a long piece needs no table of its characters.
    const bool bytewise = unicode::eachByteIsACharacter(text);
    std::vector<std::size_t> bounds;
    std::vector<int64_t> units;
    if (!bytewise) {
        bounds = unicode::graphemeBoundaries(text);
        units.assign(bounds.size(), 0);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            units[i + 1] =
                units[i] +
                static_cast<int64_t>(unicode::utf16Length(text.substr(bounds[i], bounds[i + 1] - bounds[i])));
        }
    }
    const auto byteOf = [&](std::size_t i) { return bytewise ? i : bounds[i]; };
    const auto unitOf = [&](std::size_t i) { return bytewise ? static_cast<int64_t>(i) : units[i]; };
    // The first character after `at` that starts at or after `unit`, or the end.
    const std::size_t last = bytewise ? text.size() : bounds.size() - 1;
    const auto characterAt = [&](std::size_t at, int64_t unit) {
        if (bytewise) {
            return static_cast<std::size_t>(
                std::clamp<int64_t>(unit, static_cast<int64_t>(at) + 1, static_cast<int64_t>(last)));
        }
        const auto after =
            std::lower_bound(units.begin() + static_cast<std::ptrdiff_t>(at) + 1, units.end(), unit);
        return std::min(static_cast<std::size_t>(after - units.begin()), last);
    };
    std::size_t at = 0;
    while (at < last) {
        const int64_t position = offset + unitOf(at);
        // The links come in order and never overlap, and segments come in order too: the first link
        // that ends past here holds this character or is the next to start, and is found by going
        // on from where the last segment's search stopped.
        while (passed < links.size() && links[passed].to <= position) {
            ++passed;
        }
        auto link = links.begin() + static_cast<std::ptrdiff_t>(passed);
        std::optional<int64_t> end;
        if (link != links.end() && link->from <= position) {
            end = link->to;
        } else if (link != links.end()) {
            end = link->from;
            link = links.end();
        }
        std::size_t next = last;
        if (end) {
            next = characterAt(at, *end - offset);
        }
        segments.push_back(
            {text.substr(byteOf(at), byteOf(next) - byteOf(at)), link != links.end() ? &*link : nullptr});
        at = next;
    }
}

std::vector<WebLink> linksOf(const std::vector<Markup::Piece>& pieces) {
    std::string joined;
    for (const Markup::Piece& piece : pieces) {
        joined += piece.text();
    }
    return webLinks(joined);
}

// A message's rainbow: the counter runs across all its pieces, and each surface's hues are worked
// out once rather than for every character.
class Rainbow {
public:
    // One run per character; white space gets no colour and does not advance the counter.
    void append(std::vector<Run>& runs, const Run& look, std::string_view text, std::string_view surface) {
        const std::vector<std::string>& hues = huesOn(surface);
        const std::vector<std::size_t> bounds = unicode::graphemeBoundaries(text);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            Run run = look;
            run.text = text.substr(bounds[i], bounds[i + 1] - bounds[i]);
            if (!character::isWhiteSpace(run.text)) {
                run.color = hues[static_cast<std::size_t>(counter_++ % ReadableColor::rainbowHues)];
            }
            runs.push_back(std::move(run));
        }
    }

private:
    const std::vector<std::string>& huesOn(std::string_view surface) {
        for (const auto& [known, hues] : palettes_) {
            if (known == surface) {
                return hues;
            }
        }
        palettes_.emplace_back(
            std::string(surface),
            ReadableColor::rainbow(ReadableColor::Count{ReadableColor::rainbowHues}, surface));
        return palettes_.back().second;
    }

    int64_t counter_ = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> palettes_;
};

} // namespace

std::vector<Run> attributed(std::string_view text, const std::optional<TextStyle>& style,
                            const Options& options) {
    const std::optional<TextStyle> shown = options.showStyle ? style : std::nullopt;
    // Kept on the thread from one line to the next, up to the room of a long hostile line's pieces.
    thread_local std::vector<Markup::Piece> pieces;
    Markup::layout(text, shown, options.background, foreground(options.background), pieces);
    const std::vector<WebLink> links = options.links ? linksOf(pieces) : std::vector<WebLink>{};
    // Only the style's own font word picks the typeface; spans cannot change it.
    const std::optional<TextStyle> base = shown ? shown->cleaned() : std::nullopt;
    const std::optional<std::string> font = base ? base->font : std::nullopt;
    const std::optional<std::string> override = colorOf(options.colorOverride);

    std::vector<Run> runs;
    // A run for each piece and for each link and what follows it, but for a rainbow's characters:
    // made once rather than grown, a line of links being a run every few bytes.
    runs.reserve(pieces.size() + 2 * links.size());
    Rainbow rainbowColors;
    std::vector<Segment> segments;
    std::size_t passedLinks = 0;
    int64_t offset = 0;
    for (const Markup::Piece& piece : pieces) {
        Run look{
            .font = font,
            .pointSize = piece.scale() * options.size,
            .bold = piece.run.bold,
            .italic = piece.run.italic,
            .underline = piece.run.underline,
            .strike = piece.run.strike,
            .highlight = colorOf(piece.back),
        };
        // The override never colours highlighted text, which keeps the colour readable on its highlight.
        const bool overridden = override && !look.highlight;
        const bool rainbow = piece.color == TextStyle::rainbow && !overridden;
        const std::optional<std::string> color = overridden ? override : colorOf(piece.color);
        segmentsOf(piece.text(), offset, links, passedLinks, segments);
        for (const Segment& segment : segments) {
            // A link is opened as written, so its text is never turned into emoji.
            std::string segmentText = options.emoticons && !segment.link ? Emoticons::apply(segment.text)
                                                                         : std::string(segment.text);
            // Made in its place in the list, but for a rainbow's characters: a line of links is a
            // run every few bytes.
            Run rainbowLook;
            Run& run = rainbow ? (rainbowLook = look) : runs.emplace_back(look);
            if (segment.link) {
                run.underline = true;
                run.link = segment.link->url;
            }
            if (rainbow) {
                rainbowColors.append(runs, run, segmentText, look.highlight.value_or(options.background));
            } else {
                run.text = std::move(segmentText);
                run.color = color;
            }
        }
        offset += static_cast<int64_t>(unicode::utf16Length(piece.text()));
    }
    pieces.clear();
    if (pieces.capacity() > Markup::keptPieces) {
        pieces = {};
    }
    return runs;
}

std::string foreground(std::string_view background) {
    const std::optional<ReadableColor::Components> components = ReadableColor::components(background);
    return components && ReadableColor::luminance(*components) < 0.5 ? "#ffffff" : "#000000";
}

} // namespace velmorin::StyledText
