/*
 * Splits the text at its paragraph breaks, gives each piece a layout with its own direction, and
 * stacks them downwards until the text or the allowed lines run out. `layOut` comes first: it
 * rebuilds the list of paragraphs, which drawing, measuring and cursor movement then only read.
 * Each paragraph keeps its start in the whole text and its top, and the other methods subtract or
 * add these to pass between the text's positions and a layout's own.
 */
#include "app/widgets/text/text_paragraphs.hpp"

#include "app/widgets/text/text_lines.hpp"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace velmorin {

namespace {

// A line separator is not a break here: it stays inside its paragraph and only starts a new line
// there.
bool endsParagraph(QChar character) {
    return character == u'\n' || character == QChar::ParagraphSeparator;
}

// Left unrounded, so that fractions of a pixel don't add up from paragraph to paragraph; `layOut`
// rounds the total up once.
qreal bottomOf(const QTextLayout& layout) {
    if (layout.lineCount() == 0) {
        return 0;
    }
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

} // namespace

TextParagraphs::TextParagraphs(const QString& text, const Setup& setup) : text_(text), setup_(setup) {}

int TextParagraphs::layOut(int width, int mostLines) {
    shown_.clear();
    cut_ = false;
    qreal top = 0;
    int linesLeft = mostLines;
    int start = 0;
    // "ab\n\ncd" gives paragraphs at 0, 3 and 4, the middle one empty. A text that ends in a break
    // ends with an empty paragraph, and an empty text is one empty paragraph.
    for (;;) {
        int end = start;
        while (end < text_.size() && !endsParagraph(text_.at(end))) {
            ++end;
        }
        const bool last = end >= text_.size();
        const QStringView words = QStringView(text_).mid(start, end - start);
        Paragraph paragraph{.start = start,
                            .length = end - start,
                            .top = top,
                            .direction = TextDirection::of(words, setup_.words),
                            .layout = nullptr};
        // The alignment asked for follows the reading direction: AlignLeft becomes AlignRight for
        // a right-to-left paragraph, unless AlignAbsolute is set, which the mask keeps.
        QTextOption option(
            QStyle::visualAlignment(paragraph.direction, setup_.alignment & Qt::AlignHorizontal_Mask));
        option.setTextDirection(paragraph.direction);
        option.setWrapMode(setup_.wrap);
        const auto layOutParagraph = [&](const QString& shown) {
            paragraph.layout = std::make_unique<QTextLayout>(shown);
            paragraph.layout->setFont(setup_.font);
            paragraph.layout->setTextOption(option);
            return TextLines::layOut(*paragraph.layout, width, linesLeft);
        };
        const int height = layOutParagraph(words.toString());
        // With two lines allowed for "a\nb\nc", "b" takes the last one and is laid out again with
        // two separators. Its line takes in the first as its own break, and the second is the text
        // left over that makes TextLines count the layout as cut. "c" is never laid out.
        if (!last && paragraph.layout->lineCount() >= linesLeft && !TextLines::cut(*paragraph.layout)) {
            // The paragraph fills the last line shown and more follow: as a cut paragraph's, that line
            // makes room for the ellipsis. The separators after it are never shown.
            layOutParagraph(words.toString() + QChar::LineSeparator + QChar::LineSeparator);
        }
        linesLeft -= paragraph.layout->lineCount();
        const bool stopped = TextLines::cut(*paragraph.layout) || (!last && linesLeft <= 0);
        // Only a text of one paragraph keeps the height TextLines gives its layout.
        top += last && shown_.empty() ? height : bottomOf(*paragraph.layout);
        shown_.push_back(std::move(paragraph));
        if (stopped) {
            cut_ = true;
            break;
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    return static_cast<int>(std::ceil(top));
}

bool TextParagraphs::cut() const {
    return cut_;
}

// The ellipsis is drawn apart from the layout, so its width isn't counted.
qreal TextParagraphs::widest() const {
    qreal widest = 0;
    for (const Paragraph& paragraph : shown_) {
        for (int index = 0; index < paragraph.layout->lineCount(); ++index) {
            widest = std::max(widest, paragraph.layout->lineAt(index).naturalTextWidth());
        }
    }
    return widest;
}

void TextParagraphs::draw(QPainter& painter, const QPointF& at, int from, int to,
                          const QTextCharFormat& selected) const {
    for (const Paragraph& paragraph : shown_) {
        QList<QTextLayout::FormatRange> selections;
        // Clips the selection to this paragraph. With "ab\ncd" and a selection from 1 to 4, the
        // first paragraph marks "b" and the second "c"; one outside the range gets an end no
        // greater than its start, and no selection.
        const int start = std::max(from, paragraph.start) - paragraph.start;
        const int end = std::min(to, paragraph.start + paragraph.length) - paragraph.start;
        if (end > start) {
            selections.append({.start = start, .length = end - start, .format = selected});
        }
        TextLines::draw(painter, *paragraph.layout, at + QPointF(0, paragraph.top), selections);
    }
}

int TextParagraphs::positionAt(const QPointF& point) const {
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        const Paragraph& paragraph = shown_[index];
        const QTextLayout& layout = *paragraph.layout;
        const qreal y = point.y() - paragraph.top;
        const bool lastParagraph = index + 1 == shown_.size();
        if (y >= bottomOf(layout) && !lastParagraph) {
            continue;
        }
        for (int line = 0; line < layout.lineCount(); ++line) {
            const QTextLine shownLine = layout.lineAt(line);
            // A point above the text falls on the first line and one below it on the last. The
            // result is held to the paragraph's length because a layout ending in added separators
            // has positions past it.
            if (y < shownLine.y() + shownLine.height() || line == layout.lineCount() - 1) {
                return paragraph.start + std::min(shownLine.xToCursor(point.x()), paragraph.length);
            }
        }
        return paragraph.start;
    }
    return 0;
}

// Inside a paragraph the layout steps over whole characters as a reader sees them; at its end the
// step crosses the break, so in "ab\ncd" 2 goes to 3. The end of the text, or a position beyond
// the paragraphs laid out, stays put.
int TextParagraphs::nextCursorPosition(int position) const {
    for (const Paragraph& paragraph : shown_) {
        if (position < paragraph.start + paragraph.length) {
            return paragraph.start +
                   paragraph.layout->nextCursorPosition(std::max(position - paragraph.start, 0));
        }
        if (position == paragraph.start + paragraph.length && position < text_.size()) {
            return position + 1;
        }
    }
    return position;
}

int TextParagraphs::previousCursorPosition(int position) const {
    for (auto paragraph = shown_.rbegin(); paragraph != shown_.rend(); ++paragraph) {
        // A paragraph's own start is left to the one before it, which owns the break between them:
        // in "ab\ncd", 3 is one past the end of "ab" and goes back to 2.
        if (position > paragraph->start && position <= paragraph->start + paragraph->length + 1) {
            if (position == paragraph->start + paragraph->length + 1) {
                return position - 1;
            }
            return paragraph->start + paragraph->layout->previousCursorPosition(position - paragraph->start);
        }
    }
    return std::max(position - 1, 0);
}

} // namespace velmorin
