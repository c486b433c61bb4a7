#include "app/widgets/text/text_lines.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmorin::TextLines {

namespace {

// A space a line may end at; the no-break spaces hold their neighbours together.
bool breaksBetweenWords(QChar character) {
    switch (character.unicode()) {
    case 0x00a0:
    case 0x2007:
    case 0x202f:
    case 0x2060:
    case 0xfeff:
        return false;
    case 0x200b:
        return true;
    default:
        return character.isSpace();
    }
}

} // namespace

bool keepsWordsWhole(QTextLayout& layout) {
    QTextOption option = layout.textOption();
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere &&
        option.wrapMode() != QTextOption::WrapAnywhere) {
        return false;
    }
    // The layout may end a line anywhere; `fit` moves the end back to the space before a word that fits.
    // Its own word boundaries fall inside links too, after "https://" or a hyphen.
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    return true;
}

void fit(QTextLine& line, const QString& text, bool wordsWhole, double width) {
    line.setLineWidth(width);
    if (!wordsWhole) {
        return;
    }
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (end <= start || end >= text.size() || breaksBetweenWords(text.at(end - 1)) ||
        breaksBetweenWords(text.at(end))) {
        return;
    }
    int wordStart = end - 1;
    while (wordStart > start && !breaksBetweenWords(text.at(wordStart - 1))) {
        --wordStart;
    }
    if (wordStart == start) {
        // The word opens the line, or began on one before: it is longer than a line and fills it.
        return;
    }
    // The word moves whole to the next line; one longer than a line starts there and fills its lines.
    // Columns count glyphs, and a ligature draws two characters as one: fewer columns until the line
    // ends before the word.
    const int characters = wordStart - start;
    for (int columns = characters; columns > 0; --columns) {
        line.setNumColumns(columns, width);
        if (line.textLength() <= characters) {
            return;
        }
    }
}

namespace {

const QString ellipsis(QChar(0x2026));

} // namespace

namespace {

// Characters past the end of the last line shown that the layout still reads, so that where that line
// ends, and how its last letters are shaped, come out as they would over the whole text.
constexpr qsizetype readPast = 32;

int layOutLines(QTextLayout& layout, int width, int mostLines) {
    const bool wordsWhole = keepsWordsWhole(layout);
    const QString text = layout.text();
    const qreal ellipsisWidth = QFontMetricsF(layout.font()).horizontalAdvance(ellipsis);
    layout.beginLayout();
    qreal height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        fit(line, text, wordsWhole, std::max(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (++lines == mostLines) {
            if (line.textStart() + line.textLength() < text.size()) {
                // The last line shown: room for the ellipsis after it.
                fit(line, text, wordsWhole, std::max(width - ellipsisWidth, 1.0));
            }
            break;
        }
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

bool wraps(const QTextLayout& layout) {
    const QTextOption::WrapMode mode = layout.textOption().wrapMode();
    return mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
}

} // namespace

int layOut(QTextLayout& layout, int width, int mostLines) {
    const QString whole = layout.text();
    if (mostLines >= everyLine || !wraps(layout)) {
        return layOutLines(layout, width, mostLines);
    }
    // Itemizing and shaping cost with the length of the layout's text, not with its lines: only as much
    // as the lines can show at the font's average width is laid out, and twice as much again while the
    // lines turn out to show more (narrow letters).
    const qreal average = std::max(1.0, QFontMetricsF(layout.font()).averageCharWidth());
    const auto perLine = static_cast<qsizetype>(std::ceil(std::max(width, 1) / average)) + 1;
    qsizetype read = static_cast<qsizetype>(mostLines) * perLine + readPast;
    for (;;) {
        if (read >= whole.size()) {
            layout.setText(whole);
            return layOutLines(layout, width, mostLines);
        }
        // A surrogate pair stays whole.
        if (whole.at(read - 1).isHighSurrogate()) {
            ++read;
        }
        layout.setText(whole.left(read));
        const int height = layOutLines(layout, width, mostLines);
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        if (layout.lineCount() == mostLines && last.textStart() + last.textLength() + readPast <= read) {
            return height;
        }
        read *= 2;
    }
}

bool cut(const QTextLayout& layout) {
    if (layout.lineCount() == 0) {
        return false;
    }
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.textStart() + last.textLength() < layout.text().size();
}

void draw(QPainter& painter, const QTextLayout& layout, const QPointF& at,
          const QList<QTextLayout::FormatRange>& selections) {
    layout.draw(&painter, at, selections);
    if (!cut(layout)) {
        return;
    }
    painter.save();
    painter.setFont(layout.font());
    painter.drawText(at + ellipsisAt(layout), ellipsis);
    painter.restore();
}

QPointF ellipsisAt(const QTextLayout& layout) {
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    // Where the line's words end as they are drawn: a centred or right-aligned line starts inside the
    // width, and the ellipsis drawn from the line's left would land on its own words. The words are
    // placed by the paragraph's alignment, not by where its first character stands: that may be the far
    // end of a right-to-left run. A right-to-left paragraph ends at its left.
    const QTextOption& option = layout.textOption();
    const bool rightToLeft =
        option.textDirection() == Qt::RightToLeft ||
        (option.textDirection() == Qt::LayoutDirectionAuto && layout.text().isRightToLeft());
    const Qt::Alignment alignment =
        QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, option.alignment());
    const qreal natural = last.naturalTextWidth();
    qreal left = last.x();
    if ((alignment & Qt::AlignRight) != 0) {
        left += last.width() - natural;
    } else if ((alignment & Qt::AlignHCenter) != 0) {
        left += (last.width() - natural) / 2;
    }
    const qreal x =
        rightToLeft ? left - QFontMetricsF(layout.font()).horizontalAdvance(ellipsis) : left + natural;
    return {x, last.y() + last.ascent()};
}

} // namespace velmorin::TextLines
