/*
 * Draws a sentence cut to the label's width while the label's own text stays whole. setSentence
 * stores the pieces, which the minimum width and the painting are worked out from, and passes them
 * to PlainByDefault for the text that is read or copied. Nothing fitted is stored, so each paint
 * cuts afresh for the current width.
 */
#include "app/widgets/sentence_label.hpp"

#include "app/widgets/outside_text_items.hpp"
#include "app/widgets/plain_by_default.hpp"

#include <QPainter>

#include <algorithm>

namespace velmorin {

SentenceLabel::SentenceLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

// A bare setText would change the label's text but not what is drawn, which comes from sentence_.
void SentenceLabel::setSentence(OutsideText::Sentence sentence) {
    sentence_ = std::move(sentence);
    PlainByDefault::setMixedText(*this, sentence_.pieces);
}

QString SentenceLabel::drawnText() const {
    return OutsideTextItems::fittedSentence(sentence_, fontMetrics(), contentsRect().width());
}

QSize SentenceLabel::minimumSizeHint() const {
    // Room for the words whole and an ellipsis for each outside piece.
    int least = 0;
    for (const OutsideText::Piece& piece : sentence_.pieces) {
        least += fontMetrics().horizontalAdvance(piece.outside ? QString(QChar(0x2026)) : piece.text);
    }
    const QMargins margins = contentsMargins();
    return {least + margins.left() + margins.right() + 1, QLabel::minimumSizeHint().height()};
}

QSize SentenceLabel::sizeHint() const {
    // At an average character width of 7 the cap is 280: a sentence 500 wide asks for 280, one 200
    // wide for 200.
    constexpr int mostCharacters = 40;
    const QSize whole = QLabel::sizeHint();
    return {std::min(whole.width(), fontMetrics().averageCharWidth() * mostCharacters), whole.height()};
}

void SentenceLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, drawnText());
}

} // namespace velmorin
