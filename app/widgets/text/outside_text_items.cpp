#include "app/widgets/text/outside_text_items.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>

#include <QFontMetrics>

#include <algorithm>

namespace velmorin {

QString OutsideTextItems::displayText(const QVariant& value, const QLocale& locale) const {
    // Cut to a line's bounds before Qt lays it out: a 10,000-character name would be measured whole for
    // its row's size, and make the row as wide.
    return OutsideText::cutLine(QStyledItemDelegate::displayText(value, locale));
}

QString OutsideTextItems::fitted(const QString& text, const QFontMetrics& metrics, int width,
                                 Qt::TextElideMode mode) {
    // The shown form holds no U+009C, which Qt's elision would take for the end of the text.
    return metrics.elidedText(OutsideText::line(visible(text, width, mode)), mode, width);
}

QString OutsideTextItems::visible(const QString& text, int width, Qt::TextElideMode mode) {
    // No font draws a letter, with the marks a line shows on it, in less than a pixel.
    const qsizetype most =
        (static_cast<qsizetype>(std::max(width, 0)) + 1) * (OutsideText::marksShown + 1) * 2;
    if (text.size() <= most) {
        return text;
    }
    const auto whole = [&text](qsizetype at) { return at > 0 && text.at(at).isLowSurrogate() ? at - 1 : at; };
    const QChar ellipsis(0x2026);
    if (mode == Qt::ElideMiddle) {
        const qsizetype head = whole(most / 2);
        const qsizetype tail = whole(text.size() - most / 2);
        return text.left(head) + ellipsis + text.mid(tail);
    }
    return text.left(whole(most)) + ellipsis;
}

namespace {

// A shown piece cut to `width` with an ellipsis; an isolation it opened still closes, so the cut can't
// reach the words after it.
QString cutPiece(const QString& shown, const QFontMetrics& metrics, int width) {
    // The app's quotation marks stay around what is left of a quoted piece.
    if (shown.size() >= 2 && shown.front() == OutsideText::openingQuote &&
        shown.back() == OutsideText::closingQuote) {
        const int marks =
            metrics.horizontalAdvance(QString(OutsideText::openingQuote) + OutsideText::closingQuote);
        return OutsideText::openingQuote + cutPiece(shown.mid(1, shown.size() - 2), metrics, width - marks) +
               OutsideText::closingQuote;
    }
    QString cut = metrics.elidedText(shown, Qt::ElideRight, std::max(width, 0));
    if (cut.isEmpty()) {
        cut = QString(QChar(0x2026));
    }
    const bool opened =
        !shown.isEmpty() && shown.front().unicode() >= 0x2066 && shown.front().unicode() <= 0x2068;
    if (opened && !cut.endsWith(QChar(0x2069))) {
        cut += QChar(0x2069);
    }
    return cut;
}

} // namespace

QString OutsideTextItems::leastPiece(const QString& outside) {
    return OutsideText::shownAmongWords(outside, OutsideText::readsAsNumber(outside),
                                        OutsideText::leastBounds);
}

int OutsideTextItems::leastWidth(const Sentence& sentence, const QFontMetrics& metrics) {
    return leastWidth(sentence, std::vector<QFontMetrics>(OutsideText::pieces(sentence).size(), metrics));
}

int OutsideTextItems::leastWidth(const Sentence& sentence, const std::vector<QFontMetrics>& metrics) {
    int least = 0;
    const std::vector<OutsideText::Piece> runs = OutsideText::pieces(sentence);
    for (std::size_t at = 0; at < runs.size(); ++at) {
        const OutsideText::Piece& piece = runs[at];
        least += metrics[at].horizontalAdvance(piece.outside ? leastPiece(piece.text) : piece.text);
    }
    return least;
}

QString OutsideTextItems::fittedSentence(const Sentence& sentence, const QFontMetrics& metrics, int width) {
    return fittedPieces(sentence, std::vector<QFontMetrics>(OutsideText::pieces(sentence).size(), metrics),
                        width)
        .join(QString());
}

QStringList OutsideTextItems::fittedPieces(const Sentence& sentence, const std::vector<QFontMetrics>& metrics,
                                           int width) {
    struct Shown {
        QString text;
        bool outside;
        int width;
        QString least;
        int leastWidth;
    };
    std::vector<Shown> shown;
    int words = 0;
    int whole = 0;
    int leasts = 0;
    const std::vector<OutsideText::Piece> runs = OutsideText::pieces(sentence);
    for (std::size_t at = 0; at < runs.size(); ++at) {
        const OutsideText::Piece& piece = runs[at];
        QString text = piece.outside ? OutsideText::shownAmongWords(visible(piece.text, width),
                                                                    OutsideText::readsAsNumber(piece.text))
                                     : piece.text;
        const int advance = metrics[at].horizontalAdvance(text);
        words += piece.outside ? 0 : advance;
        whole += advance;
        QString least = piece.outside ? leastPiece(piece.text) : QString();
        const int leastAdvance = piece.outside ? std::min(advance, metrics[at].horizontalAdvance(least)) : 0;
        leasts += leastAdvance;
        shown.push_back({std::move(text), piece.outside, advance, std::move(least), leastAdvance});
    }
    if (whole > width) {
        std::vector<std::size_t> outside;
        for (std::size_t at = 0; at < shown.size(); ++at) {
            if (shown[at].outside) {
                outside.push_back(at);
            }
        }
        std::stable_sort(outside.begin(), outside.end(),
                         [&shown](std::size_t a, std::size_t b) { return shown[a].width < shown[b].width; });
        // Each piece's least is set aside first; what is left past them is shared.
        int left = std::max(0, width - words - leasts);
        auto remaining = static_cast<int>(outside.size());
        for (const std::size_t at : outside) {
            Shown& piece = shown[at];
            const int extra = left / remaining--;
            const int share = piece.leastWidth + extra;
            if (piece.width > share) {
                piece.text =
                    share <= piece.leastWidth ? piece.least : cutPiece(piece.text, metrics[at], share);
                if (metrics[at].horizontalAdvance(piece.text) < piece.leastWidth) {
                    piece.text = piece.least;
                }
            }
            left -= std::max(0, std::min(piece.width, share) - piece.leastWidth);
        }
    }
    QStringList pieces;
    for (Shown& piece : shown) {
        pieces.append(std::move(piece.text));
    }
    return pieces;
}

QString OutsideTextItems::fittedSentence(const Sentence& sentence, const QFontMetrics& metrics, int width,
                                         int lines) {
    // A wrapped line ends at a word's end, short of the width, and a word too long for a line starts
    // on the next: half the lines' room holds the sentence whatever its words.
    return fittedSentence(sentence, metrics, lines <= 1 ? width : lines * width / 2);
}

bool OutsideTextItems::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) {
        // As Qt does: the last item's tooltip goes when the pointer leaves it.
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    PlainByDefault::showTip(event->globalPos(), tip, view);
    return true;
}

} // namespace velmorin
