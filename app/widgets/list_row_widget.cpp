#include "app/widgets/list_row_widget.hpp"

namespace velmorin {

QSize ListRowWidget::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // The view places its index widgets in its viewport, whose width the row spans.
    if (hasHeightForWidth() && parentWidget() != nullptr) {
        hint.setHeight(heightForWidth(parentWidget()->width()));
    }
    return hint;
}

} // namespace velmorin
