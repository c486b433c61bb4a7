#include "app/widgets/text/exact_copy.hpp"

#include "app/widgets/text/outside_text.hpp"

#include <QFontMetricsF>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace velmorin {

namespace ExactCopy {

namespace {

// On a paragraph's format: the characters that ended the line before it, when they were not "\n".
constexpr int lineBreakProperty = QTextFormat::UserProperty + 0x6c62;

// On a character shown otherwise than it was sent (outside_text.hpp): what it was sent as.
constexpr int sentAsProperty = QTextFormat::UserProperty + 0x7361;

void insertShown(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                 OutsideText::Isolation isolation) {
    const std::vector<OutsideText::Part> parts =
        OutsideText::parts(text, OutsideText::Shape::paragraph, isolation);
    if (parts.size() <= 1 && (parts.empty() || !parts.front().changed)) {
        cursor.insertText(text, format);
        return;
    }
    insertParts(cursor, parts, format);
}

// Where a text is cut to at most `longest` UTF-16 units, never inside a surrogate pair.
qsizetype cutAt(const QString& text, int longest) {
    qsizetype at = std::min<qsizetype>(longest, text.size());
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate()) {
        --at;
    }
    return at;
}

// The characters a fragment's piece was sent as.
QString sentAs(const QTextFragment& fragment, int from, int length) {
    const QVariant noted = fragment.charFormat().property(sentAsProperty);
    if (!noted.isValid()) {
        return fragment.text().mid(from, length);
    }
    // Neighbouring pieces shown alike for the same sent text share one fragment.
    const QStringList pair = noted.toStringList();
    const OutsideText::Part part{.shown = pair.value(0), .sent = pair.value(1), .changed = true};
    const auto each = static_cast<int>(std::max<qsizetype>(1, part.shown.size()));
    QString sent;
    for (int at = from; at < from + length;) {
        const int offset = at % each;
        const int stop = std::min(each, offset + from + length - at);
        sent += OutsideText::sentSlice(part, offset, stop);
        at += stop - offset;
    }
    return sent;
}

// How many characters at `at` end a paragraph (a line feed or CR LF); 0 when none. The other breaks a
// document would take for one are shown as on a line (outside_text.hpp).
int lineBreakAt(const QString& text, qsizetype at) {
    if (text.at(at) == u'\n') {
        return 1;
    }
    return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 0;
}

QString lineBreakBefore(const QTextBlock& block) {
    const QVariant noted = block.blockFormat().property(lineBreakProperty);
    return noted.isValid() ? noted.toString() : QStringLiteral("\n");
}

} // namespace

void insert(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
            OutsideText::Isolation isolation) {
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size();) {
        const int length = lineBreakAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        insertShown(cursor, text.mid(start, at - start), format, isolation);
        QTextBlockFormat paragraph = cursor.blockFormat();
        const QString lineBreak = text.mid(at, length);
        if (lineBreak == QStringLiteral("\n")) {
            paragraph.clearProperty(lineBreakProperty);
        } else {
            paragraph.setProperty(lineBreakProperty, lineBreak);
        }
        cursor.insertBlock(paragraph, format);
        at += length;
        start = at;
    }
    insertShown(cursor, text.mid(start), format, isolation);
}

void insertLine(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, qreal widest) {
    insertLine(cursor, text, format, widest, format.font());
}

void insertLine(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, qreal widest,
                const QFont& font) {
    // Measured only as far as a line can show, however long the text: no font draws a character in
    // less than a pixel.
    const qsizetype measured = cutAt(text, static_cast<int>(widest) + 1);
    std::vector<OutsideText::Part> parts = OutsideText::parts(text.left(measured), OutsideText::Shape::line);
    const QString shown = OutsideText::joinedShown(parts);
    const QFontMetricsF metrics(font);
    if (measured == text.size() && metrics.horizontalAdvance(shown) <= widest) {
        insertParts(cursor, parts, format);
        return;
    }
    // The shown form holds no U+009C, which the elision would take for the end of the text.
    const QString elided = metrics.elidedText(shown, Qt::ElideRight, widest);
    const qsizetype kept = elided == shown ? shown.size() : std::max<qsizetype>(0, elided.size() - 1);
    const qsizetype cut = OutsideText::sentSlice(parts, 0, static_cast<int>(kept)).size();
    parts = OutsideText::parts(text.left(cut), OutsideText::Shape::line);
    // The ellipsis stands for the rest, so that a copy still gives the whole text.
    OutsideText::endWithEllipsis(parts, text.mid(cut));
    insertParts(cursor, parts, format);
}

void insertCut(QTextCursor& cursor, const QString& drawn, const QString& rest,
               const QTextCharFormat& format) {
    insert(cursor, drawn, format);
    if (!rest.isEmpty()) {
        insertParts(cursor, {{.shown = QString(QChar(0x2026)), .sent = rest, .changed = true}}, format);
    }
}

void insertParts(QTextCursor& cursor, const std::vector<OutsideText::Part>& parts,
                 const QTextCharFormat& format) {
    for (const OutsideText::Part& part : parts) {
        if (!part.changed) {
            cursor.insertText(part.shown, format);
            continue;
        }
        QTextCharFormat noted = format;
        noted.setProperty(sentAsProperty, QStringList{part.shown, part.sent});
        cursor.insertText(part.shown, noted);
    }
}

QString selection(const QTextCursor& cursor) {
    const QTextDocument* document = cursor.document();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QString copied;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end || fragment.charFormat().objectType() != QTextFormat::NoObject) {
                continue;
            }
            copied += sentAs(fragment, start - fragment.position(), end - start);
        }
        // The paragraph's end stands at its last position.
        const int lineEnd = block.position() + block.length() - 1;
        if (block.next().isValid() && lineEnd >= from && lineEnd < to) {
            copied += lineBreakBefore(block.next());
        }
    }
    return copied;
}

QMimeData* mimeData(const QTextCursor& cursor) {
    auto* data = new QMimeData;
    data->setText(selection(cursor));
    return data;
}

QString slice(const QString& text, int from, int to) {
    qsizetype start = -1;
    int position = 0;
    qsizetype at = 0;
    for (; at < text.size() && position < to; ++position) {
        if (position == from) {
            start = at;
        }
        at += text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
    }
    if (start < 0) {
        start = position == from ? at : text.size();
    }
    return text.mid(start, at - start);
}

} // namespace ExactCopy

} // namespace velmorin
