/*
 * Finds a paragraph's direction by one scan for its first strong letter, then carries the answer
 * to Qt in the form each place can take. `of` picks between that scan and the interface's
 * direction; `marked` and `title` put an invisible mark at the front of plain text, while
 * documents get isolates and block formats instead. `writtenAfterWords` leaves a property on the
 * blocks a member wrote, and `setOn` and the block form of `of` read it back, so it has to run
 * before them.
 */
#include "app/widgets/text/text_direction.hpp"

#include "app/widgets/text/exact_copy.hpp"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace velmorin::TextDirection {

namespace {

// Noted on a document's paragraph that is a member's writing.
constexpr int writtenProperty = QTextFormat::UserProperty + 0x6477;

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool opensIsolate(char32_t c) {
    return c == 0x2066 || c == 0x2067 || c == 0x2068;
}

// The first strong letter's direction, outside isolates or not (as a document's block reads its own),
// LayoutDirectionAuto where there is none.
Qt::LayoutDirection strongest(QStringView text, bool skipIsolates) {
    // Counts the isolates open at this point. For an isolated Hebrew name followed by ": hi", the
    // name is passed over at depth 1 and the "h" gives left to right; with `skipIsolates` false
    // the depth stays 0 and the name gives right to left.
    int depth = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t c = text.at(at).unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
            ++at;
        }
        if (skipIsolates && opensIsolate(c)) {
            ++depth;
            continue;
        }
        // A closing mark with nothing open is ignored, so the depth never drops below zero. An
        // isolate that is never closed hides the rest of the text from the scan.
        if (skipIsolates && c == popDirectionalIsolate) {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        if (depth > 0) {
            continue;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LayoutDirectionAuto;
}

// Stands for Qt's guess where there is no strong letter: a paragraph of digits alone counts as
// left to right, and so needs a mark when the interface reads right to left.
Qt::LayoutDirection orLeftToRight(Qt::LayoutDirection direction) {
    return direction == Qt::LayoutDirectionAuto ? Qt::LeftToRight : direction;
}

// Whether Qt, left to guess, would lay the paragraph out otherwise: a label reads its first strong
// letter outside isolates, a document's block and a window manager any first strong letter.
bool guessedOtherwise(QStringView paragraph, Qt::LayoutDirection direction) {
    return orLeftToRight(strongest(paragraph, false)) != direction ||
           orLeftToRight(strongest(paragraph, true)) != direction;
}

} // namespace

Qt::LayoutDirection app() {
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    return direction == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::LayoutDirection firstStrong(QStringView paragraph) {
    return strongest(paragraph, true);
}

Qt::LayoutDirection of(QStringView paragraph, Words words) {
    // The scan can come back with LayoutDirectionAuto, but this never does: a written "123" has no
    // strong letter and falls through to the interface's direction.
    if (words == Words::written) {
        if (const Qt::LayoutDirection own = firstStrong(paragraph); own != Qt::LayoutDirectionAuto) {
            return own;
        }
    }
    return app();
}

Qt::LayoutDirection of(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.layoutDirection() != Qt::LayoutDirectionAuto) {
        return format.layoutDirection();
    }
    return of(block.text(), format.boolProperty(writtenProperty) ? Words::written : Words::app);
}

// Both marks are strong characters themselves, so a search for the first strong letter ends at
// once on a mark that stands first.
QChar mark(Qt::LayoutDirection direction) {
    return QChar(direction == Qt::RightToLeft ? 0x200F : 0x200E);
}

std::vector<OutsideText::Part> marked(std::vector<OutsideText::Part> parts, Words words) {
    // A paragraph may run over several parts, so breaks are looked for in the joined text, and the
    // marks' places are positions in it.
    const QString shown = OutsideText::joinedShown(parts);
    // Where a mark goes, in order, and which.
    std::vector<std::pair<qsizetype, QChar>> marks;
    for (qsizetype start = 0; start < shown.size();) {
        qsizetype end = shown.indexOf(u'\n', start);
        end = end < 0 ? shown.size() : end;
        const QStringView paragraph = QStringView(shown).mid(start, end - start);
        const Qt::LayoutDirection direction = of(paragraph, words);
        // An empty paragraph gets no mark, and one that already begins with the right mark doesn't
        // get a second.
        if (!paragraph.isEmpty() && paragraph.front() != mark(direction) &&
            guessedOtherwise(paragraph, direction)) {
            marks.emplace_back(start, mark(direction));
        }
        start = end + 1;
    }
    if (marks.empty()) {
        return parts;
    }
    std::vector<OutsideText::Part> result;
    // Each mark adds at most two parts: itself, and the second half of the part it splits.
    result.reserve(parts.size() + 2 * marks.size());
    auto next = marks.begin();
    qsizetype position = 0;
    for (OutsideText::Part& part : parts) {
        const qsizetype end = position + part.shown.size();
        qsizetype from = position;
        // `from` is how far the current part has been passed on. An unchanged "ab\ncd" with a mark
        // due at 3 comes out as "ab\n", the mark, then "cd", its shown and sent texts cut at the
        // same offsets. A changed part is never split, as its two texts need not match character
        // for character; it takes a mark only in front.
        while (next != marks.end() && next->first < end && (next->first == from || !part.changed)) {
            if (next->first > from) {
                const qsizetype length = next->first - from;
                result.push_back({.shown = part.shown.mid(from - position, length),
                                  .sent = part.sent.mid(from - position, length)});
                from = next->first;
            }
            result.push_back({.shown = QString(next->second), .sent = QString(), .changed = true});
            ++next;
        }
        if (from == position) {
            result.push_back(std::move(part));
        } else if (from < end) {
            result.push_back(
                {.shown = part.shown.mid(from - position), .sent = part.sent.mid(from - position)});
        }
        position = end;
    }
    return result;
}

QString title(const QString& text) {
    const QChar own = mark(app());
    return text.isEmpty() || text.front() == own ? text : own + text;
}

void writtenAfterWords(QTextCursor& cursor, int from) {
    QTextDocument& document = *cursor.document();
    if (cursor.position() <= from) {
        return;
    }
    const QTextBlock first = document.findBlock(from);
    // A block's length counts its closing separator, hence the one taken off: a block at 10
    // holding "Ann: hi" has length 8 and its text ends at 17. The cursor may stand before that.
    const int lineEnd = std::min(first.position() + first.length() - 1, cursor.position());
    // Only a line that reads otherwise than the row's words needs an isolate of its own: one of the
    // interface's direction reads as it should where it stands.
    const QString line = first.text().mid(from - first.position(), lineEnd - from);
    if (lineEnd > from && of(line, Words::written) != of(first.text(), Words::app)) {
        // The isolation marks copy as nothing. The closing one first, so that `from` still stands.
        QTextCursor at(&document);
        at.setPosition(lineEnd);
        ExactCopy::insertParts(at, {{.shown = QString(QChar(popDirectionalIsolate)), .changed = true}},
                               at.charFormat());
        at.setPosition(from);
        ExactCopy::insertParts(at, {{.shown = QString(QChar(firstStrongIsolate)), .changed = true}},
                               at.charFormat());
    }
    QTextBlockFormat written;
    written.setProperty(writtenProperty, true);
    // The first block is left out, as it begins with the app's words. Merging adds the property
    // and keeps the rest of each block's format, and a last, still empty line at the cursor is
    // noted too.
    for (QTextBlock block = document.findBlock(from).next();
         block.isValid() && block.position() <= cursor.position(); block = block.next()) {
        QTextCursor(block).mergeBlockFormat(written);
    }
}

void setOn(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Worked out from the text even where the block has a direction set. `of(block)` would
        // give that one back, and a paragraph whose text changed since would keep its old
        // direction.
        const Qt::LayoutDirection direction =
            of(block.text(), format.boolProperty(writtenProperty) ? Words::written : Words::app);
        if (format.layoutDirection() != direction) {
            format.setLayoutDirection(direction);
            QTextCursor(block).setBlockFormat(format);
        }
    }
}

} // namespace velmorin::TextDirection
