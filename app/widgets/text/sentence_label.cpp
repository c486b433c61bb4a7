#include "app/widgets/text/sentence_label.hpp"

#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_lines.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace velmorin {

SentenceLabel::SentenceLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void SentenceLabel::setSentence(Sentence sentence, std::vector<std::size_t> bold) {
    sentence_ = std::move(sentence);
    bold_ = std::move(bold);
    PlainByDefault::setMixedText(*this, sentence_);
}

QFont SentenceLabel::pieceFont(std::size_t piece) const {
    QFont shown = font();
    if (std::find(bold_.begin(), bold_.end(), piece) != bold_.end()) {
        shown.setBold(true);
    }
    return shown;
}

std::vector<QFontMetrics> SentenceLabel::pieceMetrics() const {
    std::vector<QFontMetrics> metrics;
    for (std::size_t at = 0; at < sentence_.pieces().size(); ++at) {
        metrics.emplace_back(pieceFont(at));
    }
    return metrics;
}

QStringList SentenceLabel::drawnPieces() const {
    if (mostLines_ > 1) {
        return wrappedFit(contentsRect().width());
    }
    return OutsideTextItems::fittedPieces(sentence_, pieceMetrics(), contentsRect().width());
}

void SentenceLabel::setMostLines(int lines) {
    mostLines_ = std::max(lines, 1);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(mostLines_ > 1);
    setSizePolicy(policy);
    updateGeometry();
}

namespace {

// The sentence as it shows at `width`, wrapped to its lines, each line aligned as the label asks (a
// form's centred message).
int layOutWrapped(QTextLayout& layout, int width, int lines, Qt::Alignment alignment = Qt::AlignLeft) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    return TextLines::layOut(layout, width, lines);
}

} // namespace

int SentenceLabel::layOutPieces(QTextLayout& layout, const QStringList& pieces, int width) const {
    QList<QTextLayout::FormatRange> bold;
    int start = 0;
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        const auto length = static_cast<int>(pieces[at].size());
        if (std::find(bold_.begin(), bold_.end(), static_cast<std::size_t>(at)) != bold_.end()) {
            QTextCharFormat format;
            format.setFontWeight(QFont::Bold);
            bold.append({start, length, format});
        }
        start += length;
    }
    layout.setFormats(bold);
    return layOutWrapped(layout, width, mostLines_, alignment());
}

QStringList SentenceLabel::wrappedFit(int width) const {
    // As much as the lines hold, a character's room short at each line's end, where the sentence fills
    // them (a long word wraps anywhere); else as much as half their room, which holds it whatever its
    // words.
    const int room = mostLines_ * (width - 2 * fontMetrics().averageCharWidth());
    const std::vector<QFontMetrics> metrics = pieceMetrics();
    QStringList fitted = OutsideTextItems::fittedPieces(sentence_, metrics, std::max(room, 1));
    QTextLayout layout(fitted.join(QString()), font());
    layOutPieces(layout, fitted, width);
    if (!TextLines::cut(layout)) {
        return fitted;
    }
    return OutsideTextItems::fittedPieces(sentence_, metrics, std::max(mostLines_ * width / 2, 1));
}

bool SentenceLabel::hasHeightForWidth() const {
    return mostLines_ > 1;
}

int SentenceLabel::heightForWidth(int width) const {
    if (mostLines_ <= 1) {
        return QLabel::heightForWidth(width);
    }
    const QMargins margins = contentsMargins();
    const int inside = std::max(width - margins.left() - margins.right(), 1);
    const QStringList pieces = wrappedFit(inside);
    QTextLayout layout(pieces.join(QString()), font());
    return layOutPieces(layout, pieces, inside) + margins.top() + margins.bottom();
}

QString SentenceLabel::drawnText() const {
    return drawnPieces().join(QString());
}

QSize SentenceLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    if (mostLines_ == everyLine) {
        // Unlimited, it wraps at any width: a few letters' width keeps it from a column of single
        // letters without widening a narrow window, and its height comes from the width it is given.
        constexpr int fewCharacters = 8;
        const int least = std::min(OutsideTextItems::leastWidth(sentence_, pieceMetrics()),
                                   fontMetrics().averageCharWidth() * fewCharacters);
        return {least + margins.left() + margins.right() + 1,
                fontMetrics().height() + margins.top() + margins.bottom()};
    }
    // Wrapped, the words whole and the least of each piece share the lines.
    const int least = OutsideTextItems::leastWidth(sentence_, pieceMetrics()) / mostLines_;
    const int width = least + margins.left() + margins.right() + 1;
    return {width, mostLines_ > 1 ? heightForWidth(width) : QLabel::minimumSizeHint().height()};
}

QSize SentenceLabel::sizeHint() const {
    constexpr int mostCharacters = 40;
    QSize whole = QLabel::sizeHint();
    // The bold pieces are wider than the label's own font measures them.
    for (const std::size_t at : bold_) {
        if (const std::vector<Sentence::Piece> runs = sentence_.pieces(); at < runs.size()) {
            const QString shown = OutsideText::cutLine(runs[at].text);
            whole.rwidth() +=
                QFontMetrics(pieceFont(at)).horizontalAdvance(shown) - fontMetrics().horizontalAdvance(shown);
        }
    }
    const int width = std::min(whole.width(), fontMetrics().averageCharWidth() * mostCharacters);
    return {width, mostLines_ > 1 ? heightForWidth(width) : whole.height()};
}

bool SentenceLabel::event(QEvent* event) {
    // A tooltip the window set is shown by the application's own rule (PlainByDefault); this one only
    // when the label's room cut a piece.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString whole = OutsideText::shownSentence(sentence_, OutsideText::tipBounds);
        if (drawnText() != whole) {
            PlainByDefault::showTip(static_cast<QHelpEvent*>(event)->globalPos(), whole, this);
            return true;
        }
    }
    return QLabel::event(event);
}

void SentenceLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QStringList pieces = drawnPieces();
    if (mostLines_ > 1) {
        QTextLayout layout(pieces.join(QString()), font());
        layOutPieces(layout, pieces, contentsRect().width());
        TextLines::draw(painter, layout, contentsRect().topLeft());
        return;
    }
    if (bold_.empty()) {
        painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine,
                         pieces.join(QString()));
        return;
    }
    // Piece by piece, each in its own font: every outside piece is isolated, so side by side they
    // read as the one line would.
    const std::vector<QFontMetrics> metrics = pieceMetrics();
    int whole = 0;
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        whole += metrics[static_cast<std::size_t>(at)].horizontalAdvance(pieces[at]);
    }
    const QRect room = contentsRect();
    const QRect line = QStyle::alignedRect(layoutDirection(), alignment(), QSize(whole, room.height()), room);
    int left = line.left();
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        const auto piece = static_cast<std::size_t>(at);
        painter.setFont(pieceFont(piece));
        const int advance = metrics[piece].horizontalAdvance(pieces[at]);
        painter.drawText(QRect(left, line.top(), advance, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieces[at]);
        left += advance;
    }
}

} // namespace velmorin
