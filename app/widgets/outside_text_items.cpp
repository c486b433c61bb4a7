#include "app/widgets/outside_text_items.hpp"

#include "app/widgets/outside_text.hpp"
#include "app/widgets/plain_by_default.hpp"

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

QString OutsideTextItems::fitted(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
    // The shown form holds no U+009C, which Qt's elision would take for the end of the text.
    return metrics.elidedText(OutsideText::line(visible(text, width, mode)), mode, width);
}

QString OutsideTextItems::visible(const QString& text, int width, Qt::TextElideMode mode) {
    // No font draws a letter, with the marks a line shows on it, in less than a pixel.
    const qsizetype most = (static_cast<qsizetype>(std::max(width, 0)) + 1) * (OutsideText::marksShown + 1) * 2;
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

bool OutsideTextItems::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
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
