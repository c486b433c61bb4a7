#pragma once
// The one base of every item delegate: an item's text, as the view draws it, is outside text on one
// line (outside_text.hpp), cut to a line's bounds, so a control character, a direction control or a
// separator in a name can't hide, turn or break the row, nor a long one widen it. What the model holds, and
// what a copy of it gives, is unchanged. A view left on Qt's own delegate is given this one as it is polished
// (plain_by_default.hpp); a delegate that draws pieces of its own shows each through OutsideText too.
#include "app/widgets/text/outside_text.hpp"

#include <QFontMetrics>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace velmorin {

class OutsideTextItems : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;

    // Outside text a delegate draws itself on one line `width` pixels wide: shown as a line, and cut
    // with an ellipsis where it would not fit (in the middle for a header, whose count ends it).
    static QString fitted(const QString& text, const QFontMetrics& metrics, int width,
                          Qt::TextElideMode mode = Qt::ElideRight);
    static QString fitted(const OutsideWords& text, const QFontMetrics& metrics, int width,
                          Qt::TextElideMode mode = Qt::ElideRight);
    // As much of a text as one line `width` pixels wide can show, an ellipsis standing for the rest
    // (in the middle, keeping its end, for ElideMiddle): a 100,000-character away message is shown
    // and measured only as far as it can be seen, on every paint of its row.
    static QString visible(const QString& text, int width, Qt::TextElideMode mode = Qt::ElideRight);
    static QString visible(const OutsideWords& text, int width, Qt::TextElideMode mode = Qt::ElideRight);
    // A sentence of the app's words with outside text among them, on one line `width` pixels wide: the
    // words keep their room and the outside pieces, each shown on its own (OutsideText::mixedLine),
    // share what is left, the longest ending in an ellipsis first. However long a name, the words show,
    // and each outside piece keeps at least its `leastPiece`.
    static QString fittedSentence(const Sentence& sentence, const QFontMetrics& metrics, int width);
    // How little of an outside piece a sentence shows: its first characters and an ellipsis
    // (OutsideText::leastBounds). A sentence's place is at least as wide as its words and these.
    static QString leastPiece(const QString& outside);
    static int leastWidth(const Sentence& sentence, const QFontMetrics& metrics);
    static int leastWidth(const Sentence& sentence, const std::vector<QFontMetrics>& metrics);
    // The same, each piece as it shows, in a font of its own (`metrics` has one for each piece): a
    // sentence whose name is bold.
    static QStringList fittedPieces(const Sentence& sentence, const std::vector<QFontMetrics>& metrics,
                                    int width);
    // The same for a place of `lines` wrapped lines: wrapping leaves some of each line empty.
    static QString fittedSentence(const Sentence& sentence, const QFontMetrics& metrics, int width,
                                  int lines);
    // An item's tooltip (ToolTipRole) is shown cut, as every tooltip is (PlainByDefault::showTip).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace velmorin
