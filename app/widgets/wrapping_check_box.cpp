/*
 * Pairs a check box that has no text with a separate label that can wrap, and passes clicks on the
 * label to the box through an event filter.
 */
#include "app/widgets/wrapping_check_box.hpp"

#include "app/widgets/sheet_look.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace velmorin {

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox), label_(new WrappingLabel(text)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The box carries no text of its own, so a screen reader would otherwise find it nameless.
    box_->setAccessibleName(text);
    // Adding to the row also gives the box its parent, and so its owner.
    row->addWidget(box_, 0, Qt::AlignTop);
    label_->setBuddy(box_);
    label_->installEventFilter(this);
    row->addWidget(label_, 1);
}

bool WrappingCheckBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // A press dragged off the label before release does nothing, as with a real button.
        // click() toggles the box and sends its signals as the user's own click would.
        if (release->button() == Qt::LeftButton && label_->rect().contains(release->position().toPoint())) {
            box_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmorin
