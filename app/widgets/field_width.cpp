#include "app/widgets/field_width.hpp"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace velmorin {

int fieldWidthShowing(const QLineEdit& field, const QString& text) {
    // The field keeps this much room on each side of its text, besides its text margins.
    constexpr int innerMargin = 2;
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QMargins margins = field.textMargins();
    // One pixel more for the cursor, which the field draws after the last letter.
    const int inner = field.fontMetrics().horizontalAdvance(text) + 2 * innerMargin + margins.left() + margins.right() + 1;
    return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field.fontMetrics().height()), &field)
        .width();
}

} // namespace velmorin
