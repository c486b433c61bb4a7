#pragma once
// A widget that shows a whole row of a list (a view's index widget): as tall as it needs at the width of
// the list it stands in. A view lays such a row out at least as tall as the widget's size hint, and the
// hint of wrapped lines is their height in a narrower column of their own choosing, so a wide list
// would keep an empty line under them.
#include <QWidget>

namespace velmorin {

class ListRowWidget : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override;
};

} // namespace velmorin
