#include "protocol/records/text/markup.hpp"

#include "protocol/records/text/marker_pairs.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/first_scalar.hpp"
#include "protocol/unicode/unicode.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace velmorin {
namespace {

using Run = Markup::Run;

// The markers in the order a position is tested: "__" comes before "_" so that two underscores are
// underline, never italic. Every marker is ASCII, so its length in characters is its length in bytes.
struct Mark {
    std::string_view marker;
    bool Run::*flag;
};
constexpr std::array<Mark, 4> marks{{
    {"__", &Run::underline},
    {"*", &Run::bold},
    {"_", &Run::italic},
    {"~", &Run::strike},
}};

// What the readers keep of each character, eight bytes of it: a long line has one for every byte.
// Its text is found from the cluster boundaries it was made from.
struct Character {
    std::uint32_t start = 0; // UTF-16 code units
    char ascii = 0;          // the character when it is one ASCII byte, which every marker is
    bool whitespace = false;
    bool boundary = false; // whitespace, punctuation or symbol
    bool link = false;
};

// The characters (grapheme clusters) of a text with where each starts in it.
struct Characters {
    std::string_view text;
    // The start of each character, then the text's end; none when each byte is a character.
    std::vector<std::size_t> bounds;
    std::vector<Character> at;

    std::size_t size() const { return at.size(); }
    std::size_t byteOf(std::size_t i) const { return bounds.empty() ? i : bounds[i]; }
    std::string_view textOf(std::size_t i) const { return text.substr(byteOf(i), byteOf(i + 1) - byteOf(i)); }
};

bool isBoundary(char32_t first) {
    if (unicode::isWhiteSpace(first)) {
        return true;
    }
    using unicode::GeneralCategory;
    switch (unicode::generalCategory(first)) {
    case GeneralCategory::Pc:
    case GeneralCategory::Pd:
    case GeneralCategory::Ps:
    case GeneralCategory::Pe:
    case GeneralCategory::Pi:
    case GeneralCategory::Pf:
    case GeneralCategory::Po:
    case GeneralCategory::Sm:
    case GeneralCategory::Sc:
    case GeneralCategory::Sk:
    case GeneralCategory::So:
        return true;
    case GeneralCategory::Lu:
    case GeneralCategory::Ll:
    case GeneralCategory::Lt:
    case GeneralCategory::Lm:
    case GeneralCategory::Lo:
    case GeneralCategory::Mn:
    case GeneralCategory::Mc:
    case GeneralCategory::Me:
    case GeneralCategory::Nd:
    case GeneralCategory::Nl:
    case GeneralCategory::No:
    case GeneralCategory::Zs:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Cs:
    case GeneralCategory::Co:
    case GeneralCategory::Cn:
        return false;
    }
    return false;
}

struct Kind {
    bool whitespace = false;
    bool boundary = false;
};

Kind kindOf(char32_t first) {
    const auto asked = [](char32_t scalar) {
        return Kind{unicode::isWhiteSpace(scalar), isBoundary(scalar)};
    };
    // Most characters are ASCII: their kinds are asked of the character tables once, not per character.
    static const std::array<Kind, 0x80> ascii = [&] {
        std::array<Kind, 0x80> kinds{};
        for (char32_t scalar = 0; scalar < kinds.size(); ++scalar) {
            kinds[scalar] = asked(scalar);
        }
        return kinds;
    }();
    return first < ascii.size() ? ascii[first] : asked(first);
}

// The characters (grapheme clusters) of a text; each is judged by its first scalar.
Characters charactersOf(std::string_view text) {
    // A character a byte: no boundaries are kept.
    if (unicode::eachByteIsACharacter(text)) {
        Characters characters{.text = text, .bounds = {}, .at = {}};
        characters.at.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const Kind kind = kindOf(static_cast<unsigned char>(text[i]));
            characters.at.push_back({
                .start = static_cast<std::uint32_t>(i),
                .ascii = text[i],
                .whitespace = kind.whitespace,
                .boundary = kind.boundary,
            });
        }
        return characters;
    }
    Characters characters{.text = text, .bounds = unicode::graphemeBoundaries(text), .at = {}};
    const std::vector<std::size_t>& bounds = characters.bounds;
    characters.at.reserve(bounds.size() - 1);
    std::uint32_t start = 0;
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        const std::string_view piece = text.substr(bounds[i - 1], bounds[i] - bounds[i - 1]);
        const auto first = static_cast<unsigned char>(piece[0]);
        // A one-byte character is ASCII: one code unit, its own first scalar.
        const Kind kind = kindOf(piece.size() == 1 ? first : unicode::firstScalar(piece));
        characters.at.push_back({
            .start = start,
            .ascii = piece.size() == 1 && first < 0x80 ? static_cast<char>(first) : '\0',
            .whitespace = kind.whitespace,
            .boundary = kind.boundary,
        });
        start += piece.size() == 1 ? 1 : static_cast<std::uint32_t>(unicode::utf16Length(piece));
    }
    return characters;
}

const icu::RegexPattern& linkPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError error{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(u"(?i)\\b(?:https?://|www\\.)\\S+", error, status));
        if (U_FAILURE(status)) {
            throw std::runtime_error("the link pattern does not compile");
        }
        return compiled;
    }();
    return *pattern;
}

// Marks every character that a web link covers: from the one holding the match's first code unit to
// the one holding its last.
void markLinks(std::string_view text, std::vector<Character>& characters) {
    // Every link holds "://" or the dot of "www.", which no case folding makes of other letters: a
    // text with neither holds no link, and isn't copied and matched.
    if (characters.empty() || (text.find("://") == std::string_view::npos && text.find('.') == std::string_view::npos)) {
        return;
    }
    const icu::UnicodeString units =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(linkPattern().matcher(units, status));
    if (U_FAILURE(status)) {
        return;
    }
    const auto holding = [&](int64_t unit) {
        const auto after = std::upper_bound(characters.begin(), characters.end(), unit,
                                            [](int64_t u, const Character& c) { return u < c.start; });
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - characters.begin() - 1, 0));
    };
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int64_t from = matcher->start(status);
        const int64_t to = matcher->end(status);
        if (U_FAILURE(status) || to <= from) {
            break;
        }
        const std::size_t last = std::min(holding(to - 1), characters.size() - 1);
        for (std::size_t i = holding(from); i <= last; ++i) {
            characters[i].link = true;
        }
    }
}

// The slot of each character: its mark (an index into `marks`), if one starts there, and its kind.
std::vector<MarkerPairs::Slot> slotsOf(const Characters& characters) {
    std::vector<MarkerPairs::Slot> slots(characters.size());
    for (std::size_t p = 0; p < characters.size(); ++p) {
        MarkerPairs::Slot& slot = slots[p];
        slot.whitespace = characters.at[p].whitespace;
        slot.boundary = characters.at[p].boundary;
        if (characters.at[p].link) {
            continue;
        }
        for (std::size_t m = 0; m < marks.size() && !slot.mark; ++m) {
            const std::string_view marker = marks[m].marker;
            if (p + marker.size() > characters.size()) {
                continue;
            }
            bool fits = true;
            for (std::size_t i = 0; i < marker.size() && fits; ++i) {
                fits = characters.at[p + i].ascii == marker[i];
            }
            if (fits) {
                slot.mark = static_cast<std::uint8_t>(m);
                slot.length = static_cast<std::uint8_t>(marker.size());
            }
        }
    }
    return slots;
}

Characters charactersWithLinks(std::string_view text) {
    Characters characters = charactersOf(text);
    markLinks(text, characters.at);
    return characters;
}

} // namespace

std::vector<MarkerPairs::Slot> MarkerPairs::slotsOf(std::string_view text) {
    return velmorin::slotsOf(charactersWithLinks(text));
}

std::vector<MarkerPairs::Pair> MarkerPairs::of(const std::vector<Slot>& s) {
    const std::size_t n = s.size();
    // Where each marker may close, in order. Openers of one marker are met left to right, each looking
    // past itself, so a closer it passes over or finds used is never wanted again: one cursor per marker
    // keeps the whole scan in step with the text, however many openers find no closer.
    const auto closes = [&](std::size_t q) {
        return s[q].mark && !s[q - 1].whitespace && q + s[q].length <= n &&
               (q + s[q].length == n || s[q + s[q].length].boundary);
    };
    // Counted first, so that each list is made once at its size: a line of markers is one closer a
    // character, and growing the lists was most of what pairing it cost.
    std::vector<std::size_t> counts;
    for (std::size_t q = 1; q < n; ++q) {
        if (closes(q)) {
            if (counts.size() <= *s[q].mark) {
                counts.resize(*s[q].mark + 1, 0);
            }
            ++counts[*s[q].mark];
        }
    }
    std::vector<std::vector<std::size_t>> closers(counts.size());
    for (std::size_t m = 0; m < counts.size(); ++m) {
        closers[m].reserve(counts[m]);
    }
    for (std::size_t q = 1; q < n; ++q) {
        if (closes(q)) {
            closers[*s[q].mark].push_back(q);
        }
    }
    std::vector<std::size_t> cursor(closers.size(), 0);
    std::vector<bool> used(n, false);
    std::vector<Pair> pairs;
    // Each pair takes a closer and two characters at least: made once, not grown a line of markers long.
    std::size_t closerCount = 0;
    for (const std::size_t count : counts) {
        closerCount += count;
    }
    pairs.reserve(std::min(closerCount, n / 2));
    std::size_t p = 0;
    while (p < n) {
        if (used[p] || !s[p].mark) {
            ++p;
            continue;
        }
        const std::size_t m = *s[p].mark;
        const std::size_t length = s[p].length;
        const bool opener = (p == 0 || s[p - 1].boundary) && p + length < n && !s[p + length].whitespace;
        std::optional<std::size_t> closer;
        if (opener && m < closers.size()) {
            const std::vector<std::size_t>& candidates = closers[m];
            std::size_t& at = cursor[m];
            while (at < candidates.size() && (candidates[at] <= p + length || used[candidates[at]])) {
                ++at;
            }
            if (at < candidates.size()) {
                closer = candidates[at];
            }
        }
        if (!closer) {
            ++p;
            continue;
        }
        pairs.push_back(Pair{p, m, *closer});
        for (std::size_t i = 0; i < length; ++i) {
            used[p + i] = true;
            used[*closer + i] = true;
        }
        p += length;
    }
    return pairs;
}

std::vector<Markup::IndexedRun> Markup::indexed(std::string_view text) {
    const Characters c = charactersWithLinks(text);
    const std::vector<MarkerPairs::Pair> pairs = MarkerPairs::of(velmorin::slotsOf(c));

    std::vector<IndexedRun> result;
    IndexedRun current;
    const auto flush = [&] {
        if (!current.run.text.empty()) {
            // Moved out rather than copied: a line of markers is a run for every few characters.
            result.push_back(std::move(current));
            current.run.text.clear();
            current.starts.clear();
        }
    };
    // The mark whose closer starts at each character: a byte or two a character, where a pair for every
    // character was most of what a long line cost.
    std::vector<std::optional<std::uint8_t>> pendingCloser(c.size());
    std::size_t next = 0; // the first pair whose opener is not passed yet
    std::size_t p = 0;
    while (p < c.size()) {
        while (next < pairs.size() && pairs[next].opener < p) {
            ++next;
        }
        if (next < pairs.size() && pairs[next].opener == p) {
            const Mark& mark = marks[pairs[next].mark];
            flush();
            current.run.*mark.flag = true;
            pendingCloser[pairs[next].closer] = static_cast<std::uint8_t>(pairs[next].mark);
            p += mark.marker.size();
            ++next;
        } else if (pendingCloser[p]) {
            const Mark& mark = marks[*pendingCloser[p]];
            flush();
            // Flags are switches, not counters: overlapping pairs of one mark end at the first closer.
            current.run.*mark.flag = false;
            p += mark.marker.size();
        } else {
            // Plain characters up to the next marker of a pair are taken in one piece, the run made
            // once at its size.
            const std::size_t upTo = next < pairs.size() ? pairs[next].opener : c.size();
            std::size_t end = p + 1;
            while (end < upTo && !pendingCloser[end]) {
                ++end;
            }
            current.run.text.append(text.substr(c.byteOf(p), c.byteOf(end) - c.byteOf(p)));
            current.starts.reserve(current.starts.size() + (end - p));
            for (; p < end; ++p) {
                current.starts.push_back(c.at[p].start);
            }
        }
    }
    flush();
    return result;
}

std::vector<Markup::Run> Markup::parse(std::string_view text) {
    std::vector<Run> runs;
    for (IndexedRun& indexedRun : indexed(text)) {
        runs.push_back(std::move(indexedRun.run));
    }
    return runs;
}

std::string Markup::plain(std::string_view text) {
    std::string result;
    for (const IndexedRun& indexedRun : indexed(text)) {
        result += indexedRun.run.text;
    }
    return result;
}

std::vector<Markup::Piece> Markup::layout(std::string_view text, const std::optional<TextStyle>& style,
                                          std::string_view background, std::string_view foreground) {
    const std::optional<TextStyle> clean = style ? style->cleaned(text) : std::nullopt;
    const std::vector<TextStyle::Span> spans =
        clean && clean->spans ? *clean->spans : std::vector<TextStyle::Span>{};
    const std::optional<std::string> baseColor = clean ? clean->color : std::nullopt;
    const std::optional<std::string> baseSize = clean ? clean->size : std::nullopt;

    // Neighbouring characters nearly always share their colour and surface, so the readable colour
    // is worked out once per change rather than once per character.
    struct Readable {
        std::optional<std::string> color;
        std::optional<std::string> back;
        std::optional<std::string> result;
    };
    std::optional<Readable> lastReadable;
    const auto readable = [&](const std::optional<std::string>& color,
                              const std::optional<std::string>& back) -> const std::optional<std::string>& {
        if (lastReadable && lastReadable->color == color && lastReadable->back == back) {
            return lastReadable->result;
        }
        std::optional<std::string> result = color;
        if (color && *color != TextStyle::rainbow) {
            result = ReadableColor::adjust(*color, back.value_or(std::string(background)),
                                           ReadableColor::readableContrast);
        } else if (!color && back) {
            result = ReadableColor::text(foreground, *back, ReadableColor::readableContrast);
        }
        lastReadable = Readable{color, back, std::move(result)};
        return lastReadable->result;
    };
    static const std::optional<std::string> normalSize;
    static const std::optional<std::string> noBack;
    const auto sizeOf = [](const std::optional<std::string>& size) -> const std::optional<std::string>& {
        return size == "normal" ? normalSize : size;
    };

    std::vector<Piece> result;
    if (spans.empty()) {
        // Every character has the base look: each run is one piece.
        std::vector<IndexedRun> runs = indexed(text);
        result.reserve(runs.size());
        for (IndexedRun& indexedRun : runs) {
            result.push_back(Piece{.run = std::move(indexedRun.run),
                                   .color = readable(baseColor, std::nullopt),
                                   .size = sizeOf(baseSize),
                                   .back = std::nullopt});
        }
        return result;
    }
    std::size_t cursor = 0;
    for (const IndexedRun& indexedRun : indexed(text)) {
        const std::string& runText = indexedRun.run.text;
        const std::vector<std::size_t> bounds = unicode::graphemeBoundaries(runText);
        std::optional<Piece> open;
        // Where the open piece's text starts in the run: it is taken whole when the look changes.
        std::size_t openFrom = 0;
        const auto close = [&](std::size_t at) {
            open->run.text = runText.substr(openFrom, at - openFrom);
            result.push_back(std::move(*open));
        };
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const std::vector<int64_t>& starts = indexedRun.starts;
            const int64_t position = k < starts.size() ? starts[k] : (starts.empty() ? 0 : starts.back());

            while (cursor < spans.size() && spans[cursor].to <= position) {
                ++cursor;
            }
            const TextStyle::Span* span =
                cursor < spans.size() && spans[cursor].from <= position ? &spans[cursor] : nullptr;
            const std::optional<std::string>& back = span ? span->back : noBack;
            const std::optional<std::string>& color =
                readable(span && span->color ? span->color : baseColor, back);
            const std::optional<std::string>& size = sizeOf(span && span->size ? span->size : baseSize);

            if (open && open->color == color && open->size == size && open->back == back) {
                continue;
            }
            if (open) {
                close(bounds[k]);
            }
            const Run& emphasis = indexedRun.run;
            open = Piece{.run = Run{.bold = emphasis.bold,
                                    .italic = emphasis.italic,
                                    .underline = emphasis.underline,
                                    .strike = emphasis.strike},
                         .color = color,
                         .size = size,
                         .back = back};
            openFrom = bounds[k];
        }
        // A piece never reaches across two runs, so pieces split wherever the emphasis changes.
        if (open) {
            close(runText.size());
        }
    }
    return result;
}

} // namespace velmorin
