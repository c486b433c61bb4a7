#include "app/widgets/outside_text_items.hpp"

#include "app/widgets/outside_text.hpp"

#include <QFontMetrics>

namespace velmorin {

QString OutsideTextItems::displayText(const QVariant& value, const QLocale& locale) const {
    return OutsideText::line(QStyledItemDelegate::displayText(value, locale));
}

QString OutsideTextItems::fitted(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
    // The shown form holds no U+009C, which Qt's elision would take for the end of the text.
    return metrics.elidedText(OutsideText::line(text), mode, width);
}

} // namespace velmorin
