#include "app/widgets/outside_text_items.hpp"

#include "app/widgets/outside_text.hpp"

namespace velmorin {

QString OutsideTextItems::displayText(const QVariant& value, const QLocale& locale) const {
    return OutsideText::line(QStyledItemDelegate::displayText(value, locale));
}

} // namespace velmorin
