#include "app/widgets/outside_text_items.hpp"

#include "app/widgets/outside_text.hpp"
#include "app/widgets/plain_by_default.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>

namespace velmorin {

QString OutsideTextItems::displayText(const QVariant& value, const QLocale& locale) const {
    return OutsideText::line(QStyledItemDelegate::displayText(value, locale));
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
