#include "app/widgets/text/wrapping_label.hpp"

#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "app/widgets/text/text_paragraphs.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmorin {

namespace {

// A long word may still hold a label this wide, as a word of ordinary length does.
constexpr int longestUnbrokenCharacters = 16;
// The widest a label asks to be, in average characters, as QLabel asks for a wrapped text.
constexpr int widestCharacters = 80;

} // namespace

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), mostLines_(TextLines::mostShownLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WrappingLabel::setMostLines(int lines) {
    mostLines_ = std::max(lines, 1);
    updateGeometry();
    update();
}

bool WrappingLabel::plain() const {
    return textFormat() == Qt::PlainText;
}

bool WrappingLabel::selectable() const {
    return plain() &&
           (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) != 0;
}

QRect WrappingLabel::textArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

TextParagraphs WrappingLabel::paragraphs(const QString& text) const {
    return TextParagraphs(
        text, {.font = font(),
               .alignment = alignment(),
               .wrap = wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap,
               .words = PlainByDefault::wordsOf(*this)});
}

TextParagraphs WrappingLabel::laidOut(const QString& text, int width) const {
    TextParagraphs lines = paragraphs(text);
    lines.layOut(width, mostLines_);
    return lines;
}

TextParagraphs WrappingLabel::shownLines() const {
    return laidOut(text(), textArea().width());
}

int WrappingLabel::heightForWidth(int width) const {
    if (!plain()) {
        return QLabel::heightForWidth(width);
    }
    const QMargins frame = contentsMargins();
    const int extra = 2 * margin();
    const int lines = linesAt(width - frame.left() - frame.right() - extra).height;
    return std::max(lines, fontMetrics().height()) + frame.top() + frame.bottom() + extra;
}

WrappingLabel::Lines WrappingLabel::linesAt(int width) const {
    const QString& shown = text();
    for (const Measured& kept : measured_) {
        if (kept.width == width && kept.mostLines == mostLines_ && kept.wraps == wordWrap() &&
            kept.font == font() && kept.text == shown) {
            return kept.lines;
        }
    }
    TextParagraphs laid = paragraphs(shown);
    Lines lines{.height = laid.layOut(width, mostLines_)};
    lines.widest = laid.widest();
    measured_[nextMeasured_] = {.text = shown,
                                .font = font(),
                                .width = width,
                                .mostLines = mostLines_,
                                .wraps = wordWrap(),
                                .lines = lines};
    nextMeasured_ = (nextMeasured_ + 1) % measured_.size();
    return lines;
}

bool WrappingLabel::showsWhole(const QString& text) const {
    return !laidOut(text, textArea().width()).cut();
}

bool WrappingLabel::hasHeightForWidth() const {
    return wordWrap();
}

bool WrappingLabel::longerThanShown() const {
    return text().size() > static_cast<qsizetype>(mostLines_) * widestCharacters;
}

QSize WrappingLabel::sizeHint() const {
    if (!plain() || !wordWrap()) {
        return QLabel::sizeHint();
    }
    const int extra = 2 * margin() + contentsMargins().left() + contentsMargins().right();
    const int widest = fontMetrics().averageCharWidth() * widestCharacters;
    const auto at = [this](int width) {
        const Lines lines = linesAt(width);
        return QSize(static_cast<int>(std::ceil(lines.widest)), lines.height);
    };
    const int line = fontMetrics().lineSpacing();
    // QLabel lays its whole text out for a hint, however little of it the lines show.
    if (!longerThanShown()) {
        const QSize hint = QLabel::sizeHint();
        if (hint.width() <= widest + extra) {
            // QLabel measures with a layout of its own; the label draws with its own, whose rounding can
            // wrap a joined script's line laid at the width QLabel measured: a text QLabel sees on one
            // line asks for the width it is drawn on one line in, a few pixels more at most.
            const int oneLine = heightForWidth(widest + extra);
            if (hint.height() <= oneLine && heightForWidth(hint.width()) > oneLine) {
                int width = hint.width();
                while (heightForWidth(width) > oneLine && width < hint.width() + 4) {
                    ++width;
                }
                return {width, heightForWidth(width)};
            }
            return hint;
        }
    }
    // A word longer than a line gives QLabel a hint as wide as the word. The label wraps it instead,
    // and like QLabel prefers a narrower column for a text of few lines.
    QSize lines = at(widest);
    if (lines.height() < 4 * line && lines.width() > widest / 2) {
        lines = at(widest / 2);
    }
    if (lines.height() < 2 * line && lines.width() > widest / 4) {
        lines = at(widest / 4);
    }
    return {lines.width() + extra, heightForWidth(lines.width() + extra)};
}

QSize WrappingLabel::minimumSizeHint() const {
    const int narrowest = fontMetrics().averageCharWidth() * longestUnbrokenCharacters + 2 * margin() +
                          contentsMargins().left() + contentsMargins().right();
    if (plain() && wordWrap() && longerThanShown()) {
        // As QLabel's least size, a line high and a long word wide, without laying the whole text out.
        return {narrowest,
                fontMetrics().height() + 2 * margin() + contentsMargins().top() + contentsMargins().bottom()};
    }
    QSize least = QLabel::minimumSizeHint();
    if (plain() && wordWrap() && least.width() > narrowest) {
        least.setWidth(narrowest);
    }
    return least;
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    holdHeight();
}

void WrappingLabel::holdHeight() {
    if (!wordWrap()) {
        return;
    }
    // A label's height for a width never comes out below its minimum, so the minimum is let go first.
    const int held = minimumHeight();
    setMinimumHeight(0);
    const int needed = heightForWidth(width());
    setMinimumHeight(needed > 0 ? needed : held);
}

void WrappingLabel::paintEvent(QPaintEvent* event) {
    if (!plain()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textArea();
    TextParagraphs lines = paragraphs(text());
    const int height = lines.layOut(area.width(), mostLines_);
    qreal top = area.top();
    if ((alignment() & Qt::AlignVCenter) != 0) {
        top += (area.height() - height) / 2.0;
    } else if ((alignment() & Qt::AlignBottom) != 0) {
        top += area.height() - height;
    }
    const int from = std::clamp(std::min(anchor_, cursor_), 0, static_cast<int>(text().size()));
    const int to = std::clamp(std::max(anchor_, cursor_), 0, static_cast<int>(text().size()));
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    painter.setPen(palette().color(foregroundRole()));
    lines.draw(painter, QPointF(area.left(), top), from, selectable() ? to : from, selected);
}

int WrappingLabel::positionAt(const QPoint& point) const {
    const QRect area = textArea();
    return laidOut(text(), area.width()).positionAt(point - area.topLeft());
}

QString WrappingLabel::selection() const {
    const int from = std::clamp(std::min(anchor_, cursor_), 0, static_cast<int>(text().size()));
    const int to = std::clamp(std::max(anchor_, cursor_), 0, static_cast<int>(text().size()));
    // Outside text shows otherwise than it was sent (outside_text.hpp): the copy is of what was sent.
    const PlainByDefault::SentText sent = PlainByDefault::sentText(*this);
    return sent.slice(from, to);
}

void WrappingLabel::selectAll() {
    anchor_ = 0;
    cursor_ = static_cast<int>(text().size());
    copySelection(QClipboard::Selection);
    update();
}

void WrappingLabel::copySelection(QClipboard::Mode mode) const {
    const QString chosen = selection();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (chosen.isEmpty() || (mode == QClipboard::Selection && !clipboard->supportsSelection())) {
        return;
    }
    clipboard->setText(chosen, mode);
}

bool WrappingLabel::event(QEvent* event) {
    // A new font (a new look, a skin's) or text changes the height the lines need at the same width.
    // Before its first resize event the label still has a made-up width, whose lines would hold the
    // layout's first pass too tall: that resize event holds the height at the width it is given.
    // A hidden label keeps the width its old font was given until its window is shown or drawn,
    // when its layout gives it the new font's; a bolder or wider face held at the old width would
    // hold the layout a line too tall. It lets go of its height until then, the layout sizing it by
    // its height for width, and holds it again at the resize event Qt sends as it is shown.
    if (event->type() == QEvent::FontChange) {
        const bool handled = QLabel::event(event);
        if (!isVisible() && wordWrap()) {
            setMinimumHeight(0);
            setAttribute(Qt::WA_PendingResizeEvent);
        } else if (!testAttribute(Qt::WA_PendingResizeEvent)) {
            holdHeight();
        }
        return handled;
    }
    // Copy and Select All belong to a selectable label, not to a menu command with the same keys.
    if (event->type() == QEvent::ShortcutOverride && selectable()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QLabel::event(event);
}

void WrappingLabel::mousePressEvent(QMouseEvent* event) {
    if (!selectable() || event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    cursor_ = positionAt(event->position().toPoint());
    if ((event->modifiers() & Qt::ShiftModifier) == 0) {
        anchor_ = cursor_;
    }
    update();
}

void WrappingLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!selectable() || (event->buttons() & Qt::LeftButton) == 0) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    cursor_ = positionAt(event->position().toPoint());
    update();
}

void WrappingLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!selectable()) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    copySelection(QClipboard::Selection);
}

void WrappingLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable()) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const int at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text());
    words.setPosition(at);
    const qsizetype start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    anchor_ = static_cast<int>(std::max<qsizetype>(start, 0));
    cursor_ = end < 0 ? static_cast<int>(text().size()) : static_cast<int>(end);
    copySelection(QClipboard::Selection);
    update();
}

void WrappingLabel::keyPressEvent(QKeyEvent* event) {
    if (!selectable()) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelection(QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if ((textInteractionFlags() & Qt::TextSelectableByKeyboard) != 0 &&
               (event->matches(QKeySequence::SelectNextChar) ||
                event->matches(QKeySequence::SelectPreviousChar))) {
        const TextParagraphs lines = laidOut(text(), textArea().width());
        cursor_ = event->matches(QKeySequence::SelectNextChar) ? lines.nextCursorPosition(cursor_)
                                                               : lines.previousCursorPosition(cursor_);
        update();
    } else {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WrappingLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectable()) {
        QLabel::contextMenuEvent(event);
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName("labelMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy =
        menu->addAction(QStringLiteral("Copy"), this, [this] { copySelection(QClipboard::Clipboard); });
    copy->setObjectName("copy");
    copy->setEnabled(!selection().isEmpty());
    menu->addAction(QStringLiteral("Select All"), this, [this] { selectAll(); })->setObjectName("selectAll");
    PopupPlacement::popUp(*menu, event->globalPos());
    event->accept();
}

} // namespace velmorin
