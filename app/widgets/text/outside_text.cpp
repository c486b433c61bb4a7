#include "app/widgets/text/outside_text.hpp"

#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_direction.hpp"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>
#include <utility>

namespace velmorin::OutsideText {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;
const QChar replacement(QChar::ReplacementCharacter);

bool opensIsolate(char32_t c) {
    return c == 0x2066 || c == 0x2067 || c == 0x2068;
}
bool isolateControl(char32_t c) {
    return opensIsolate(c) || c == popDirectionalIsolate;
}
// An embedding's or an override's start: LRE, RLE, LRO, RLO.
bool opensEmbedding(char32_t c) {
    return c >= 0x202a && c <= 0x202e && c != 0x202c;
}
constexpr char16_t popDirectionalFormatting = 0x202c;
// The isolate that holds an embedding or override of its direction: LRI for LRE and LRO, RLI for RLE
// and RLO.
char16_t isolateFor(char32_t embedding) {
    return embedding == 0x202b || embedding == 0x202e ? 0x2067 : 0x2066;
}
bool directionControl(char32_t c) {
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// A break a line shows as a space, and how many UTF-16 units it takes.
int lineBreakAt(QStringView text, qsizetype at) {
    switch (text.at(at).unicode()) {
    case u'\r':
        return at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
    case u'\n':
    case u'\v':
    case u'\f':
    case 0x2028:
    case 0x2029:
        return 1;
    default:
        return 0;
    }
}

// A break that ends a line of a paragraph: only a line feed, or CR LF, as the member's own messages
// break. The other breaks show as they do on a line, so that outside text can't break a paragraph
// where its own words would not.
int paragraphBreakAt(QStringView text, qsizetype at) {
    if (text.at(at) == u'\n') {
        return 1;
    }
    return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 0;
}

// The mark a character the clean rule refuses shows as: each kind its own, so that what hid words
// can be told from what would have turned them. NEL is a C1 control that some readers break a line
// at: shown as a space it would vanish beside the mark after it.
QChar markFor(char32_t c) {
    if (c < 0x20) {
        return QChar(static_cast<char16_t>(0x2400 + c));
    }
    if (c == 0x7f) {
        return QChar(0x2421);
    }
    if (c == 0x85) {
        return nextLineMark;
    }
    if (directionControl(c)) {
        return unpairedDirectionMark;
    }
    return QChar(QChar::ReplacementCharacter);
}

// Whether a character shows as it is: all but what hides or breaks the words around it. Controls and
// the line and paragraph separators are the places' own business (marks, spaces); a direction control
// stays only when it is closed within its line (`pairedControls`). The other format characters are
// part of writing: joiners and non-joiners, the soft hyphen, the word joiner, the direction marks, the
// tags of an emoji flag. A document reads the two noncharacters it marks a frame's edges with as the end
// of a paragraph.
bool asWritten(char32_t c) {
    if (c >= 0x20 && c < 0x7f) {
        return true;
    }
    if (c < 0xa0 || c == 0x2028 || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1) {
        return false;
    }
    return !directionControl(c);
}

bool rightToLeft(char32_t c) {
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

bool combiningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// Where the combining marks that start at `from` end.
qsizetype marksEnd(QStringView line, qsizetype from) {
    qsizetype at = from;
    while (at < line.size()) {
        char32_t c = line.at(at).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line.at(at), line.at(at + 1));
            length = 2;
        }
        if (!combiningMark(c)) {
            break;
        }
        at += length;
    }
    return at;
}

// The direction controls of one line that close within it: the only ones that stay, as they end where
// they begin. An embedding or override closes at the PDF that follows it with no isolate open in
// between; an isolate at the PDI that follows it, which also ends the embeddings opened inside it, and
// those stay unpaired. Each entry gives, for the UTF-16 unit at that place, the place of the control
// it pairs with, or -1.
std::vector<qsizetype> pairedControls(QStringView line) {
    std::vector<qsizetype> partner(static_cast<std::size_t>(line.size()), -1);
    std::vector<qsizetype> open;
    int isolatesOpen = 0;
    const auto pair = [&partner](qsizetype from, qsizetype to) {
        partner[static_cast<std::size_t>(from)] = to;
        partner[static_cast<std::size_t>(to)] = from;
    };
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char16_t c = line.at(at).unicode();
        if (opensIsolate(c) || opensEmbedding(c)) {
            open.push_back(at);
            isolatesOpen += opensIsolate(c) ? 1 : 0;
        } else if (c == popDirectionalFormatting && !open.empty() &&
                   opensEmbedding(line.at(open.back()).unicode())) {
            pair(open.back(), at);
            open.pop_back();
        } else if (c == popDirectionalIsolate && isolatesOpen > 0) {
            while (!opensIsolate(line.at(open.back()).unicode())) {
                open.pop_back();
            }
            pair(open.back(), at);
            open.pop_back();
            --isolatesOpen;
        }
    }
    return partner;
}

// Whether the paired embedding or override opening at `at` already stands alone in an isolate of its
// direction that closes just after it (as shown once already).
bool isolatedAlready(QStringView line, const std::vector<qsizetype>& partner, qsizetype at) {
    const qsizetype end = partner[static_cast<std::size_t>(at)];
    if (at == 0 || end + 1 >= line.size()) {
        return false;
    }
    return line.at(at - 1).unicode() == isolateFor(line.at(at).unicode()) &&
           partner[static_cast<std::size_t>(at - 1)] == end + 1;
}

class Writer {
public:
    explicit Writer(std::vector<Part>& parts) : parts_(parts) {}

    // A line's pieces never join the pieces before it, so that the line can be isolated on its own,
    // but a run of changed characters goes on into it: should the line be isolated, the run is split
    // where the line begins.
    std::size_t startLine() {
        lineStart_ = parts_.size();
        runInto_ = runOpen_ ? std::optional(std::pair(parts_.back().shown.size(), parts_.back().sent.size()))
                            : std::nullopt;
        return lineStart_;
    }

    void same(QStringView text) {
        if (text.isEmpty()) {
            return;
        }
        if (parts_.size() <= lineStart_ || parts_.back().changed) {
            parts_.push_back(Part{});
        }
        parts_.back().shown += text;
        parts_.back().sent += text;
        runOpen_ = false;
    }

    // A character shown otherwise, or a letter whose marks show as one mark after it: characters
    // shown so side by side are one piece, so that 10,000 controls or marked letters in a row cost one
    // piece rather than 10,000.
    void substituted(QStringView shown, QStringView sent) {
        if (!runOpen_) {
            parts_.push_back(Part{.changed = true});
            runOpen_ = true;
        }
        parts_.back().shown += shown;
        parts_.back().sent += sent;
    }
    // More of what the last character of a run stands for.
    void more(QStringView sent) { parts_.back().sent += sent; }

    void isolate(std::size_t from) {
        if (runInto_ && parts_[from - 1].shown.size() > runInto_->first) {
            Part& before = parts_[from - 1];
            Part line{.shown = before.shown.mid(runInto_->first),
                      .sent = before.sent.mid(runInto_->second),
                      .changed = true};
            before.shown.truncate(runInto_->first);
            before.sent.truncate(runInto_->second);
            parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(from), std::move(line));
        }
        parts_.insert(parts_.begin() + static_cast<std::ptrdiff_t>(from),
                      Part{.shown = QString(QChar(firstStrongIsolate)), .sent = QString(), .changed = true});
        parts_.push_back(
            Part{.shown = QString(QChar(popDirectionalIsolate)), .sent = QString(), .changed = true});
        runOpen_ = false;
    }

private:
    std::vector<Part>& parts_;
    std::size_t lineStart_ = 0;
    // Whether the last piece is a run of substituted characters that the next one may join.
    bool runOpen_ = false;
    // Where the line began in the run before it, when it went on into the line.
    std::optional<std::pair<qsizetype, qsizetype>> runInto_;
};

// Whether the line is one isolate already, as an earlier pass made it.
bool isolatedWhole(QStringView line, const std::vector<qsizetype>& partner) {
    if (line.size() < 2 || line.front() != QChar(firstStrongIsolate) || partner.front() < 0) {
        return false;
    }
    int depth = 0;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char16_t c = line.at(at).unicode();
        if (partner[static_cast<std::size_t>(at)] < 0 || !isolateControl(c)) {
            continue;
        }
        depth += c == popDirectionalIsolate ? -1 : 1;
        if (depth == 0) {
            return at == line.size() - 1;
        }
    }
    return false;
}

// One line: no break of a paragraph in it (a line's breaks are spaces).
void writeLine(Writer& out, QStringView line, Shape shape, Isolation isolation) {
    const std::vector<qsizetype> partner = pairedControls(line);
    const std::size_t start = out.startLine();
    // The PDF of each embedding or override shown in an isolate of its own, where the isolate closes.
    std::vector<qsizetype> isolatedEnds;
    // Right-to-left letters outside the isolates already there: those inside can't reach out.
    bool rtl = false;
    int depth = 0;
    // The combining marks on the letter before, from where they begin.
    int marks = 0;
    qsizetype marksFrom = 0;
    qsizetype run = 0;
    const auto flush = [&](qsizetype at) {
        if (at > run) {
            out.same(line.mid(run, at - run));
        }
    };
    for (qsizetype at = 0; at < line.size();) {
        char32_t c = line.at(at).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line.at(at), line.at(at + 1));
            length = 2;
        }
        if (c == u'\r' && at + 1 < line.size() && line.at(at + 1) == u'\n') {
            length = 2;
        }
        if (!combiningMark(c)) {
            marks = 0;
        } else if (marks++ == 0) {
            marksFrom = at;
        }
        if (marks > marksShown) {
            // The letter's marks past a few show as one mark beside it: stacked, they would only
            // overflow the lines around it and make its layout crawl. The letter joins the run, so
            // that a line of such letters is one piece to lay out.
            if (marks == marksShown + 1) {
                qsizetype letter = marksFrom;
                if (letter > run) {
                    letter -= letter - 1 > run && line.at(letter - 1).isLowSurrogate() &&
                                      line.at(letter - 2).isHighSurrogate()
                                  ? 2
                                  : 1;
                }
                flush(letter);
                if (letter < marksFrom) {
                    const QStringView base = line.mid(letter, marksFrom - letter);
                    out.substituted(base, base);
                }
                out.substituted(QStringView(&replacement, 1), line.mid(marksFrom, at + length - marksFrom));
                at += length;
            }
            // The rest of the letter's marks join what the one mark stands for in one piece.
            const qsizetype from = at;
            at = marksEnd(line, at);
            out.more(line.mid(from, at - from));
            run = at;
            continue;
        }
        const bool pairedHere = partner[static_cast<std::size_t>(at)] >= 0;
        const bool keep = (c == u'\t' && shape == Shape::paragraph) || pairedHere || asWritten(c);
        if (pairedHere && isolateControl(c)) {
            depth += c == popDirectionalIsolate ? -1 : 1;
        }
        const bool opensAlone = pairedHere && opensEmbedding(c) && !isolatedAlready(line, partner, at);
        const bool endsAlone = pairedHere && c == popDirectionalFormatting &&
                               std::find(isolatedEnds.begin(), isolatedEnds.end(), at) != isolatedEnds.end();
        if (opensAlone || endsAlone) {
            // An embedding or override closed within the line turns only what it holds: it is shown in
            // an isolate of its own, so that the neutrals and numbers after it keep the order written.
            rtl = rtl || depth == 0;
            flush(at);
            const QChar control(static_cast<char16_t>(c));
            QString shown;
            if (opensAlone) {
                isolatedEnds.push_back(partner[static_cast<std::size_t>(at)]);
                shown = QString(QChar(isolateFor(c))) + control;
            } else {
                shown = QString(control) + QChar(popDirectionalIsolate);
            }
            out.substituted(shown, line.mid(at, length));
            at += length;
            run = at;
            continue;
        }
        if (keep && pairedHere && opensEmbedding(c)) {
            rtl = rtl || depth == 0;
        }
        if (keep) {
            // The line is isolated so that what it holds ends there too.
            rtl = rtl || (depth == 0 && rightToLeft(c));
            at += length;
            continue;
        }
        flush(at);
        const QStringView sent = line.mid(at, length);
        if (lineBreakAt(sent, 0) != 0 || c == u'\t') {
            const QChar space(u' ');
            out.substituted(QStringView(&space, 1), sent);
        } else {
            const QChar shown = markFor(c);
            out.substituted(QStringView(&shown, 1), sent);
        }
        at += length;
        run = at;
    }
    flush(line.size());
    // In a right-to-left interface any outside text may read otherwise than the app's words (a Latin
    // name, markup's "<" and ";", a number): each is isolated there.
    const bool turns = rtl || (TextDirection::app() == Qt::RightToLeft && !line.isEmpty());
    if (turns && isolation == Isolation::isolated && !isolatedWhole(line, partner)) {
        out.isolate(start);
    }
}

// A quick look for what would change: most texts are plain, and pass through unchanged and uncopied. In
// a right-to-left interface every text is isolated among the app's words, so none is plain there.
bool plainAlready(const QString& text, Shape shape) {
    if (TextDirection::app() == Qt::RightToLeft) {
        return false;
    }
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x20 && unit < 0x7f) {
            continue;
        }
        if (unit >= 0xa0 && unit < 0x300) {
            continue;
        }
        if (shape == Shape::paragraph && (unit == u'\n' || unit == u'\t')) {
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

std::vector<Part> parts(const QString& text, Shape shape, Isolation isolation) {
    std::vector<Part> result;
    if (plainAlready(text, shape)) {
        if (!text.isEmpty()) {
            result.push_back(Part{.shown = text, .sent = text});
        }
        return result;
    }
    Writer out(result);
    if (shape == Shape::line) {
        writeLine(out, text, shape, isolation);
        return result;
    }
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size();) {
        const int length = paragraphBreakAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        writeLine(out, QStringView(text).mid(start, at - start), shape, isolation);
        out.same(QStringView(text).mid(at, length));
        at += length;
        start = at;
    }
    writeLine(out, QStringView(text).mid(start), shape, isolation);
    return result;
}

namespace {

// Where a text past its bounds is cut: after the characters and lines they leave room for beside the
// ellipsis, or its size when it is within them. Counts only as far as the bounds, and reads no further:
// a 100,000-character text costs no more than a short one.
qsizetype cutAt(const QString& text, Shape shape, Bounds bounds) {
    // Most texts are short: one no longer in UTF-16 units than the bound is no longer in characters.
    if (text.size() <= bounds.characters && (shape == Shape::line || text.size() < bounds.lines)) {
        return text.size();
    }
    // Whether a character boundary falls before a character depends on that character and those before
    // it, never on those after: the boundaries a finder sees in the text's beginning are the text's own,
    // but for the beginning's end. The beginning read widens until the bounds are met within it.
    for (qsizetype read = 2 * static_cast<qsizetype>(bounds.characters) + 8;; read *= 2) {
        const qsizetype length = std::min(read, text.size());
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.constData(), length);
        int counted = 0;
        int lines = 1;
        qsizetype kept = 0;
        qsizetype from = 0;
        for (qsizetype to = characters.toNextBoundary(); to >= 0; to = characters.toNextBoundary()) {
            if (to == length && length < text.size()) {
                break;
            }
            const bool lineBreak = shape == Shape::paragraph && paragraphBreakAt(text, from) != 0;
            if (lineBreak && ++lines > bounds.lines) {
                return from;
            }
            // An isolation mark, which a shown form may add, takes no room.
            if (to - from == 1 &&
                (opensIsolate(text.at(from).unicode()) || text.at(from) == QChar(popDirectionalIsolate))) {
                from = to;
                continue;
            }
            if (++counted > bounds.characters) {
                return kept;
            }
            // The ellipsis takes the last character's room.
            if (counted < bounds.characters) {
                kept = to;
            }
            from = to;
        }
        if (length == text.size()) {
            return text.size();
        }
    }
}

} // namespace

std::vector<Part> cutParts(const QString& text, Shape shape, Bounds bounds, Isolation isolation) {
    const qsizetype at = cutAt(text, shape, bounds);
    if (at == text.size()) {
        return parts(text, shape, isolation);
    }
    std::vector<Part> result = parts(text.left(at), shape, isolation);
    endWithEllipsis(result, text.mid(at));
    return result;
}

void endWithEllipsis(std::vector<Part>& parts, const QString& rest) {
    // The isolate the shaping closed the text with, which stands for nothing that was sent.
    const bool closed = !parts.empty() && parts.back().changed && parts.back().sent.isEmpty() &&
                        parts.back().shown == QString(QChar(popDirectionalIsolate));
    const auto at = closed ? std::prev(parts.end()) : parts.end();
    parts.insert(at, Part{.shown = QString(QChar(0x2026)), .sent = rest, .changed = true});
}

QString cutLine(const QString& text, Bounds bounds) {
    return joinedShown(cutParts(text, Shape::line, bounds));
}
QString cutParagraph(const QString& text, Bounds bounds) {
    return joinedShown(cutParts(text, Shape::paragraph, bounds));
}

QString shown(const QString& text, Shape shape) {
    if (plainAlready(text, shape)) {
        return text;
    }
    return joinedShown(parts(text, shape));
}

QString line(const QString& text) {
    return shown(text, Shape::line);
}
QString paragraph(const QString& text) {
    return shown(text, Shape::paragraph);
}

QString sentSlice(const QString& sent, Shape shape, int from, int to) {
    if (plainAlready(sent, shape)) {
        return sent.mid(from, to - from);
    }
    return sentSlice(parts(sent, shape), from, to);
}

namespace {

bool isNumberSign(QChar c) {
    return c == u'#' || c.unicode() == 0xFF03 || c.unicode() == 0xFE5F;
}

// A quotation mark that could pass for the app's own around a piece.
bool isQuotationMark(QChar c) {
    switch (c.unicode()) {
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x275D:
    case 0x275E:
    case 0x301D:
    case 0x301E:
    case 0x301F:
    case 0xFF02:
        return true;
    default:
        return false;
    }
}

// Nothing a reader sees between a number sign and its digits.
bool unseen(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Format || c.category() == QChar::Other_Control;
}

} // namespace

bool readsAsNumber(const QString& outside) {
    for (qsizetype at = 0; at < outside.size(); ++at) {
        if (!isNumberSign(outside.at(at))) {
            continue;
        }
        qsizetype next = at + 1;
        while (next < outside.size() && unseen(outside.at(next))) {
            ++next;
        }
        if (next < outside.size() && outside.at(next).isDigit()) {
            return true;
        }
    }
    return false;
}

std::vector<Part> amongWords(const QString& outside, bool quoted, Bounds bounds) {
    std::vector<Part> shown = cutParts(outside, Shape::line, bounds);
    if (!quoted) {
        return shown;
    }
    std::vector<Part> marked{Part{.shown = QString(openingQuote), .changed = true}};
    for (Part& part : shown) {
        if (part.changed) {
            marked.push_back(std::move(part));
            continue;
        }
        qsizetype from = 0;
        for (qsizetype at = 0; at <= part.shown.size(); ++at) {
            if (at < part.shown.size() && !isQuotationMark(part.shown.at(at))) {
                continue;
            }
            if (at > from) {
                marked.push_back(
                    Part{.shown = part.shown.mid(from, at - from), .sent = part.sent.mid(from, at - from)});
            }
            if (at < part.shown.size()) {
                marked.push_back(
                    Part{.shown = QStringLiteral("\""), .sent = part.sent.mid(at, 1), .changed = true});
            }
            from = at + 1;
        }
    }
    marked.push_back(Part{.shown = QString(closingQuote), .changed = true});
    return marked;
}

QString shownAmongWords(const QString& outside, bool quoted, Bounds bounds) {
    return joinedShown(amongWords(outside, quoted, bounds));
}

std::vector<Piece> pieces(const Sentence& sentence) {
    std::vector<Piece> made;
    for (const Sentence::Piece& piece : sentence.pieces()) {
        made.push_back({qs(piece.text), piece.outside});
    }
    return made;
}

std::vector<Part> mixedLine(const Sentence& sentence, Bounds each) {
    std::vector<Part> result;
    for (const Piece& piece : pieces(sentence)) {
        std::vector<Part> shown = piece.outside
                                      ? amongWords(piece.text, readsAsNumber(piece.text), each)
                                      : std::vector<Part>{Part{.shown = piece.text, .sent = piece.text}};
        result.insert(result.end(), std::make_move_iterator(shown.begin()),
                      std::make_move_iterator(shown.end()));
    }
    return result;
}

QString shownSentence(const Sentence& sentence, Bounds each) {
    return joinedShown(mixedLine(sentence, each));
}
std::string shownSentenceUtf8(const Sentence& sentence, Bounds each) {
    return shownSentence(sentence, each).toStdString();
}

QString joinedShown(const std::vector<Part>& parts) {
    QString joined;
    for (const Part& part : parts) {
        joined += part.shown;
    }
    return joined;
}

QString joinedSent(const std::vector<Part>& parts) {
    QString joined;
    for (const Part& part : parts) {
        joined += part.sent;
    }
    return joined;
}

namespace {

// The code point at `at` and how many UTF-16 units it takes; a lone surrogate is one of its own.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype at) {
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        return {QChar::surrogateToUcs4(text.at(at), text.at(at + 1)), 2};
    }
    return {text.at(at).unicode(), 1};
}

// How many UTF-16 units of a run's sent text, from `at`, the shown character `shown` stands for: a
// mark for a letter's marks stands for all of them, any other for one character (CR LF is one).
qsizetype sentFor(char32_t shown, const QString& sent, qsizetype at) {
    qsizetype end = at;
    if (shown == QChar::ReplacementCharacter) {
        while (end < sent.size() && combiningMark(codePointAt(sent, end).first)) {
            end += codePointAt(sent, end).second;
        }
        if (end > at) {
            return end - at;
        }
    }
    if (at + 1 < sent.size() && sent.at(at) == u'\r' && sent.at(at + 1) == u'\n') {
        return 2;
    }
    return at < sent.size() ? codePointAt(sent, at).second : 0;
}

} // namespace

QString sentSlice(const Part& part, int from, int to) {
    if (!part.changed) {
        return part.sent.mid(from, to - from);
    }
    if (part.shown.size() <= 1) {
        return part.sent;
    }
    // A run: each shown character stands for its own piece of what was sent, and belongs to the
    // positions where it begins.
    qsizetype start = -1;
    qsizetype sentAt = 0;
    for (qsizetype shownAt = 0; shownAt < to && shownAt < part.shown.size();) {
        const auto [shown, length] = codePointAt(part.shown, shownAt);
        if (start < 0 && shownAt >= from) {
            start = sentAt;
        }
        sentAt += sentFor(shown, part.sent, sentAt);
        shownAt += length;
    }
    return start < 0 ? QString() : part.sent.mid(start, sentAt - start);
}

QString sentSlice(const std::vector<Part>& parts, int from, int to) {
    QString result;
    int position = 0;
    for (const Part& part : parts) {
        const int end = position + static_cast<int>(part.shown.size());
        const int start = std::max(from, position);
        const int stop = std::min(to, end);
        if (start < stop) {
            result += sentSlice(part, start - position, stop - position);
        }
        position = end;
    }
    return result;
}

} // namespace velmorin::OutsideText
