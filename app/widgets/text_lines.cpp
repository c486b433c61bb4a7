#include "app/widgets/text_lines.hpp"

#include <QFontMetricsF>
#include <QPainter>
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
    if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere && option.wrapMode() != QTextOption::WrapAnywhere) {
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
    if (end <= start || end >= text.size() || breaksBetweenWords(text.at(end - 1)) || breaksBetweenWords(text.at(end))) {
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

int layOut(QTextLayout& layout, int width, int mostLines) {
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
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    painter.save();
    painter.setFont(layout.font());
    painter.drawText(at + QPointF(last.x() + last.naturalTextWidth(), last.y() + last.ascent()), ellipsis);
    painter.restore();
}

} // namespace velmorin::TextLines
