/*
 * Stacks a text document's paragraphs into lines and answers size, painting and hit questions from
 * the result. Edits reach documentChanged, which sets stale_ and asks for a repaint; the next
 * question runs layOut through ensureLaidOut. That pass stores line and paragraph positions in the
 * blocks' own QTextLayout objects and the total in size_, and draw, hitTest and blockBoundingRect
 * read them back. Inline pictures get their size during line breaking and are painted when their
 * line is drawn.
 */
#include "app/im/row_document_layout.hpp"

#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/text_lines.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace velmorin {

RowDocumentLayout::RowDocumentLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

// The document takes ownership of the new layout, so nothing here frees it. The constructor is
// private, which makes this the way to create one.
void RowDocumentLayout::install(QTextDocument& document) {
    document.setDocumentLayout(new RowDocumentLayout(&document));
}

void RowDocumentLayout::ensureLaidOut() const {
    if (stale_) {
        // Laying out changes no content: it is what every const question here is answered from.
        const_cast<RowDocumentLayout*>(this)->layOut();
    }
}

QSizeF RowDocumentLayout::documentSize() const {
    ensureLaidOut();
    return size_;
}

void RowDocumentLayout::layOut() {
    // Cleared before the work, because documentSizeChanged is emitted at the end: a receiver that
    // asks for documentSize gets the finished size instead of starting another pass.
    stale_ = false;
    ++passes_;
    const QTextDocument& doc = *document();
    const qreal margin = doc.documentMargin();
    const qreal pageWidth = doc.pageSize().width();
    // A page width of zero or less means no wrapping: lines then end only at breaks in the text,
    // and the document becomes as wide as its widest line.
    const bool wraps = pageWidth > 0;
    qreal y = margin;
    qreal widest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        y += format.topMargin();
        const qreal left = margin + format.leftMargin();
        // Kept at 1 or more when margins eat up the page: page 100, document margin 4, left 60 and
        // right 40 would give 100 - 64 - 4 - 40 = -8. Without wrapping, the limit is about 8.4
        // million.
        const qreal width = wraps ? std::max<qreal>(pageWidth - left - margin - format.rightMargin(), 1)
                                  : std::numeric_limits<int>::max() / 256.0;
        QTextOption option = doc.defaultTextOption();
        // Decided, not guessed from the first strong letter: a row that begins with a right-to-left
        // name reads in the interface's direction.
        const Qt::LayoutDirection direction = TextDirection::of(block);
        option.setTextDirection(direction);
        // In a right-to-left paragraph a plain left alignment becomes right, so "left" means the
        // side where reading starts.
        option.setAlignment(QStyle::visualAlignment(direction, format.alignment()));
        if (!wraps || format.nonBreakableLines()) {
            option.setWrapMode(QTextOption::NoWrap);
        }
        QTextLayout& layout = *block.layout();
        layout.setTextOption(option);
        // Asked once per paragraph, after the option is set and before lines are made, then
        // applied to each of its lines.
        const bool wordsWhole = TextLines::keepsWordsWhole(layout);
        const QString text = block.text();
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Set before the height is read, so the font's leading counts in line.height() and
            // separates this line from the next.
            line.setLeadingIncluded(true);
            TextLines::fit(line, text, wordsWhole, width);
            // Line positions count from the paragraph's top left corner; setPosition below places
            // the paragraph itself in the document.
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = std::max(widest, left + line.naturalTextWidth() + margin);
        }
        layout.endLayout();
        layout.setPosition(QPointF(left, y));
        y += height + format.bottomMargin();
    }
    y += margin;
    const QSizeF size(wraps ? pageWidth : widest, y);
    // The signal is sent only for a real change, so a relayout to the same size does not disturb
    // the view around it.
    if (size != size_) {
        size_ = size;
        emit documentSizeChanged(size_);
    }
}

void RowDocumentLayout::documentChanged(int, int, int) {
    stale_ = true;
    // The new extent is unknown until the next layout, so the repaint request covers a practically
    // unlimited area instead of the old size_.
    emit update(QRectF(QPointF(0, 0), QSizeF(std::numeric_limits<int>::max() / 256.0,
                                             std::numeric_limits<int>::max() / 256.0)));
}

void RowDocumentLayout::draw(QPainter* painter, const PaintContext& context) {
    ensureLaidOut();
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int from = block.position();
        // The block's length counts its paragraph separator, so neighbouring ranges meet without a
        // gap and a cursor after the last letter still belongs to this block.
        const int to = from + block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            const int start = std::max(selection.cursor.selectionStart(), from);
            const int end = std::min(selection.cursor.selectionEnd(), to);
            // Selections are cut to the block and made relative to it: for a block at 10 to 20, a
            // selection from 15 to 30 becomes start 5, length 5. One that misses the block gives
            // end <= start and is dropped.
            if (end > start) {
                selections.append({start - from, end - start, selection.format});
            }
        }
        const QTextLayout& layout = *block.layout();
        // The offset is zero because the layout already carries its position from layOut; adding
        // it again would shift the paragraph twice.
        layout.draw(painter, QPointF(0, 0), selections, context.clip);
        if (context.cursorPosition >= from && context.cursorPosition < to) {
            layout.drawCursor(painter, QPointF(0, 0), context.cursorPosition - from);
        }
    }
    painter->restore();
}

int RowDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    ensureLaidOut();
    const bool exact = accuracy == Qt::ExactHit;
    // An exact hit that finds no text gives -1. A fuzzy one gives the end of the last line passed,
    // starting from 0 for a point above the first line.
    int nearest = exact ? -1 : 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = *block.layout();
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            const QPointF at = point - layout.position();
            if (at.y() < line.y()) {
                // Between paragraphs, or above the first line.
                return nearest;
            }
            if (at.y() >= line.y() + line.height()) {
                if (!exact) {
                    nearest = block.position() + line.textStart() + line.textLength();
                }
                continue;
            }
            // Exact hits must also fall within the line's text sideways, so the blank space after
            // a short line is not a hit on its last character.
            if (exact && (at.x() < line.x() || at.x() >= line.x() + line.naturalTextWidth())) {
                return -1;
            }
            // An exact hit names the character under the point, a fuzzy one the nearest gap
            // between characters, as placing a cursor needs.
            return block.position() + line.xToCursor(at.x(), exact ? QTextLine::CursorOnCharacter
                                                                   : QTextLine::CursorBetweenCharacters);
        }
    }
    // Below the last line a fuzzy hit is the end of the document. characterCount includes the
    // final separator: "ab" counts 3, so the result is 2.
    return exact ? -1 : std::max(nearest, document()->characterCount() - 1);
}

QRectF RowDocumentLayout::frameBoundingRect(QTextFrame*) const {
    return {QPointF(0, 0), documentSize()};
}

QRectF RowDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    ensureLaidOut();
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() == 0) {
        return {};
    }
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // Reaches from the paragraph's left edge to the document's right edge, whatever the length of
    // its lines; the space above and below the paragraph is left out.
    return {layout->position(), QSizeF(size_.width() - layout->position().x(), last.y() + last.height())};
}

// Log rows hold only pictures inline, each at the size its format gives.
void RowDocumentLayout::resizeInlineObject(QTextInlineObject item, int, const QTextFormat& format) {
    // Called while lines are being broken, so the ascent and descent set here enter line.height()
    // in layOut. A format without a size gives a picture of zero width and height.
    const QTextImageFormat image = format.toImageFormat();
    const qreal height = image.height();
    item.setWidth(image.width());
    if (image.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        // Centred on the middle of the text's lower-case letters.
        const qreal halfX = QFontMetricsF(image.font()).xHeight() / 2;
        item.setAscent((height + halfX) / 2);
        item.setDescent((height - halfX) / 2);
    } else {
        // The picture stands on the baseline, with its full height above it.
        item.setAscent(height);
        item.setDescent(0);
    }
}

// Nothing to place: drawInlineObject is handed the final rectangle.
void RowDocumentLayout::positionInlineObject(QTextInlineObject, int, const QTextFormat&) {}

void RowDocumentLayout::drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject, int,
                                         const QTextFormat& format) {
    // The picture's name is its key among the document's resources. If that yields no image, the
    // space stays reserved and blank; otherwise the image is scaled to the rectangle.
    const QImage image = document()
                             ->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                             .value<QImage>();
    if (!image.isNull()) {
        painter->drawImage(rect, image);
    }
}

} // namespace velmorin
