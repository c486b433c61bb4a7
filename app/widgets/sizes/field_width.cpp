#include "app/widgets/sizes/field_width.hpp"

#include <QFontMetrics>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace velmorin {

int inkedWidth(const QFontMetrics& metrics, const QString& text) {
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

int fieldTextWidth(const QLineEdit& field, const QString& text) {
    // The field keeps this much room on each side of its text, besides its text margins.
    constexpr int innerMargin = 2;
    const QMargins margins = field.textMargins();
    int buttons = 0;
    for (const QToolButton* inside : field.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (inside->isVisibleTo(&field)) {
            buttons += inside->width();
        }
    }
    // One pixel more for the cursor, which the field draws after the last letter.
    return inkedWidth(field.fontMetrics(), text) + 2 * innerMargin + margins.left() + margins.right() +
           buttons + 1;
}

} // namespace velmorin
