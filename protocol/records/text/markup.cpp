#include "protocol/records/text/markup.hpp"

#include "protocol/records/text/link_matches.hpp"
#include "protocol/records/text/marker_pairs.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/first_scalar.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <array>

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

// The characters (grapheme clusters) of a text with where each starts, in bytes and in the UTF-16
// units style spans count in. A text whose every byte is a character, as a long line mostly is,
// needs neither table.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text) {
        if (unicode::eachByteIsACharacter(text)) {
            count_ = text.size();
            return;
        }
        bounds_ = unicode::graphemeBoundaries(text);
        count_ = bounds_.size() - 1;
        units_.reserve(count_);
        std::uint32_t start = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            units_.push_back(start);
            const std::size_t bytes = bounds_[i + 1] - bounds_[i];
            // A one-byte character is one code unit.
            start += bytes == 1 ? 1 : static_cast<std::uint32_t>(unicode::utf16Length(textOf(i)));
        }
    }

    std::string_view text() const { return text_; }
    std::size_t size() const { return count_; }
    bool eachByteIsOne() const { return bounds_.empty(); }
    std::size_t byteOf(std::size_t i) const { return bounds_.empty() ? i : bounds_[i]; }
    std::string_view textOf(std::size_t i) const {
        return text_.substr(byteOf(i), byteOf(i + 1) - byteOf(i));
    }
    std::int64_t startOf(std::size_t i) const {
        return units_.empty() ? static_cast<std::int64_t>(i) : units_[i];
    }
    // The character holding the code unit, the first for one before the text.
    std::size_t holding(std::int64_t unit) const {
        if (units_.empty()) {
            return static_cast<std::size_t>(
                std::clamp<std::int64_t>(unit, 0, static_cast<std::int64_t>(count_) - 1));
        }
        const auto after = std::upper_bound(units_.begin(), units_.end(), unit,
                                            [](std::int64_t u, std::uint32_t start) { return u < start; });
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - units_.begin() - 1, 0));
    }

private:
    std::string_view text_;
    std::size_t count_ = 0;
    // The start of each character, then the text's end; none when each byte is a character.
    std::vector<std::size_t> bounds_;
    std::vector<std::uint32_t> units_;
};

// The first and last character of each web link, in order.
using LinkSpans = std::vector<std::pair<std::size_t, std::size_t>>;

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

// The characters that web links cover: from the one holding a match's first code unit to the one
// holding its last.
LinkSpans linksOf(const Characters& characters) {
    if (characters.size() == 0) {
        return {};
    }
    LinkSpans links;
    for (const auto& [from, to] : LinkMatches::of(characters.text())) {
        links.emplace_back(characters.holding(from),
                           std::min(characters.holding(to - 1), characters.size() - 1));
    }
    return links;
}

// The character's kind and the character itself when it is one ASCII byte, which every marker is;
// each character is judged by its first scalar.
struct Judged {
    Kind kind;
    char ascii = 0;
};

Judged judged(std::string_view piece) {
    const auto first = static_cast<unsigned char>(piece[0]);
    if (piece.size() == 1) {
        return {kindOf(first), first < 0x80 ? static_cast<char>(first) : '\0'};
    }
    return {kindOf(unicode::firstScalar(piece)), '\0'};
}

// The slot of each character: its mark (an index into `marks`), if one starts there, and its kind;
// written into `slots`, whose room a caller may keep from one text to the next.
void slotsOf(const Characters& characters, const LinkSpans& links, std::vector<MarkerPairs::Slot>& slots) {
    const std::size_t n = characters.size();
    slots.assign(n, MarkerPairs::Slot{});
    const bool bytewise = characters.eachByteIsOne();
    const auto judge = [&](std::size_t i) {
        return bytewise
                   ? Judged{kindOf(static_cast<unsigned char>(characters.text()[i])), characters.text()[i]}
                   : judged(characters.textOf(i));
    };
    std::size_t link = 0;
    // The next character's judgement, taken for the two-character marker and kept for its turn.
    Judged next = n > 0 ? judge(0) : Judged{};
    for (std::size_t p = 0; p < n; ++p) {
        const Judged here = next;
        next = p + 1 < n ? judge(p + 1) : Judged{};
        MarkerPairs::Slot& slot = slots[p];
        slot.whitespace = here.kind.whitespace;
        slot.boundary = here.kind.boundary;
        while (link < links.size() && links[link].second < p) {
            ++link;
        }
        if (link < links.size() && links[link].first <= p) {
            continue;
        }
        for (std::size_t m = 0; m < marks.size() && !slot.mark; ++m) {
            const std::string_view marker = marks[m].marker;
            if (p + marker.size() > n) {
                continue;
            }
            if (here.ascii == marker[0] && (marker.size() == 1 || next.ascii == marker[1])) {
                slot.mark = static_cast<std::uint8_t>(m);
                slot.length = static_cast<std::uint8_t>(marker.size());
            }
        }
    }
}

// Pairs up the slots' markers, handing each pair to `take` in order of its opener; `used` is work
// room a caller may keep. Scanning left to right, an opener takes the first unused closer of its
// marker after it, and each character serves one pair.
template <typename Take>
void pairUp(const std::vector<MarkerPairs::Slot>& s, std::vector<bool>& used, Take take) {
    const std::size_t n = s.size();
    const auto closes = [&](std::size_t q) {
        return s[q].mark && !s[q - 1].whitespace && q + s[q].length <= n &&
               (q + s[q].length == n || s[q + s[q].length].boundary);
    };
    // Where each marker's search for a closer has got to. Openers of one marker are met left to
    // right, each looking past itself, so a closer its search passes over or finds used is never
    // wanted again: one cursor per marker keeps the whole scan in step with the text, however many
    // openers find no closer.
    std::array<std::size_t, marks.size()> cursor{};
    used.assign(n, false);
    std::size_t p = 0;
    while (p < n) {
        if (used[p] || !s[p].mark) {
            ++p;
            continue;
        }
        const std::size_t m = *s[p].mark;
        const std::size_t length = s[p].length;
        const bool opener = (p == 0 || s[p - 1].boundary) && p + length < n && !s[p + length].whitespace;
        std::size_t& at = cursor[m];
        if (opener) {
            at = std::max(at, p + length + 1);
            while (at < n && (used[at] || s[at].mark != m || !closes(at))) {
                ++at;
            }
        }
        if (!opener || at >= n) {
            ++p;
            continue;
        }
        const std::size_t closer = at;
        take(p, m, closer);
        for (std::size_t i = 0; i < length; ++i) {
            used[p + i] = true;
            used[closer + i] = true;
        }
        p += length;
    }
}

} // namespace

std::vector<MarkerPairs::Slot> MarkerPairs::slotsOf(std::string_view text) {
    const Characters characters(text);
    std::vector<Slot> slots;
    velmorin::slotsOf(characters, linksOf(characters), slots);
    return slots;
}

std::vector<MarkerPairs::Pair> MarkerPairs::of(const std::vector<Slot>& slots) {
    std::vector<Pair> pairs;
    std::vector<bool> used;
    pairUp(slots, used, [&](std::size_t opener, std::size_t mark, std::size_t closer) {
        pairs.push_back(Pair{opener, mark, closer});
    });
    return pairs;
}

namespace {

// A pair as the reading keeps it: a long line of markers is a pair every two characters.
struct KeptPair {
    std::uint32_t opener = 0;
    std::uint32_t closer = 0;
    std::uint8_t mark = 0;
};

// The reading's work room, kept from one text to the next on each thread: a long line's tables are
// made once rather than handed back to the system and faulted in again for every line. Room for
// more than the longest line the wire carries is handed back after use.
struct WorkRoom {
    static constexpr std::size_t keptCharacters = 1 << 20;
    std::vector<MarkerPairs::Slot> slots;
    std::vector<bool> used;
    std::vector<KeptPair> pairs;
    // The mark whose closer starts at each character, `none` where none does.
    std::vector<std::uint8_t> pendingCloser;
    static constexpr std::uint8_t none = 0xFF;

    void handBackIfLarge() {
        if (slots.capacity() > keptCharacters) {
            *this = WorkRoom{};
        }
    }
};

// The runs of a text, with where each character starts only when `withStarts`: the readers that
// need no positions make no list a run.
void runsOf(std::string_view text, bool withStarts, std::vector<Markup::IndexedRun>& result) {
    using IndexedRun = Markup::IndexedRun;
    const Characters c(text);
    thread_local WorkRoom room;
    velmorin::slotsOf(c, linksOf(c), room.slots);
    std::vector<KeptPair>& pairs = room.pairs;
    pairs.clear();
    pairUp(room.slots, room.used, [&](std::size_t opener, std::size_t mark, std::size_t closer) {
        pairs.push_back({static_cast<std::uint32_t>(opener), static_cast<std::uint32_t>(closer),
                         static_cast<std::uint8_t>(mark)});
    });

    result.clear();
    // A run ends only at a pair's opener or closer and holds a character at least: made once at
    // most that many rather than grown, which for a long line of markers handed the system's pages
    // back and forth at every doubling.
    result.reserve(std::min(2 * pairs.size() + 1, c.size()));
    IndexedRun current;
    const auto flush = [&] {
        if (!current.run.text.empty()) {
            // Moved out rather than copied: a line of markers is a run for every few characters.
            result.push_back(std::move(current));
            current.run.text.clear();
            current.starts.clear();
        }
    };
    std::vector<std::uint8_t>& pendingCloser = room.pendingCloser;
    pendingCloser.assign(c.size(), WorkRoom::none);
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
            pendingCloser[pairs[next].closer] = pairs[next].mark;
            p += mark.marker.size();
            ++next;
        } else if (pendingCloser[p] != WorkRoom::none) {
            const Mark& mark = marks[pendingCloser[p]];
            flush();
            // Flags are switches, not counters: overlapping pairs of one mark end at the first closer.
            current.run.*mark.flag = false;
            p += mark.marker.size();
        } else {
            // Plain characters up to the next marker of a pair are taken in one piece, the run made
            // once at its size.
            const std::size_t upTo = next < pairs.size() ? pairs[next].opener : c.size();
            std::size_t end = p + 1;
            while (end < upTo && pendingCloser[end] == WorkRoom::none) {
                ++end;
            }
            current.run.text.append(text.substr(c.byteOf(p), c.byteOf(end) - c.byteOf(p)));
            if (!withStarts) {
                p = end;
                continue;
            }
            current.starts.reserve(current.starts.size() + (end - p));
            for (; p < end; ++p) {
                current.starts.push_back(c.startOf(p));
            }
        }
    }
    flush();
    room.handBackIfLarge();
}

std::vector<Markup::IndexedRun> runsOf(std::string_view text, bool withStarts) {
    std::vector<Markup::IndexedRun> runs;
    runsOf(text, withStarts, runs);
    return runs;
}

} // namespace

std::vector<Markup::IndexedRun> Markup::indexed(std::string_view text) {
    return runsOf(text, true);
}

std::vector<Markup::Run> Markup::parse(std::string_view text) {
    std::vector<Run> runs;
    for (IndexedRun& indexedRun : runsOf(text, false)) {
        runs.push_back(std::move(indexedRun.run));
    }
    return runs;
}

std::string Markup::plain(std::string_view text) {
    std::string result;
    for (const IndexedRun& indexedRun : runsOf(text, false)) {
        result += indexedRun.run.text;
    }
    return result;
}

std::vector<Markup::Piece> Markup::layout(std::string_view text, const std::optional<TextStyle>& style,
                                          std::string_view background, std::string_view foreground) {
    std::vector<Piece> pieces;
    layout(text, style, background, foreground, pieces);
    return pieces;
}

void Markup::layout(std::string_view text, const std::optional<TextStyle>& style, std::string_view background,
                    std::string_view foreground, std::vector<Piece>& result) {
    result.clear();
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

    if (spans.empty()) {
        // Every character has the base look: each run is one piece. The runs' room is kept on the
        // thread, as the pieces' is by a caller that keeps it.
        thread_local std::vector<IndexedRun> runs;
        runsOf(text, false, runs);
        result.reserve(runs.size());
        for (IndexedRun& indexedRun : runs) {
            result.push_back(Piece{.run = std::move(indexedRun.run),
                                   .color = readable(baseColor, std::nullopt),
                                   .size = sizeOf(baseSize),
                                   .back = std::nullopt});
        }
        runs.clear();
        if (runs.capacity() > keptPieces) {
            runs = {};
        }
        return;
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
}

} // namespace velmorin
