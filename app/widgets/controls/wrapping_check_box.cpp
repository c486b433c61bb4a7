/*
 * Lays a check box without text beside a label that wraps, and makes the two act as one control.
 * Clicks on the label reach the box through an event filter, and the size hint follows the current
 * width, with resizeEvent() telling the layout when that width changes.
 */
#include "app/widgets/controls/wrapping_check_box.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace velmorin {

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QWidget(parent), box_(new QCheckBox), label_(new QLabel(text)) {
    // A plain wrapping label: its height follows its width within the form's rows, which ask for it.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    box_->setAccessibleName(text);
    row->addWidget(box_, 0, Qt::AlignTop);
    label_->setBuddy(box_);
    label_->installEventFilter(this);
    row->addWidget(label_, 1);
}

QSize WrappingCheckBox::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (width() > 0 && hasHeightForWidth()) {
        hint.setHeight(heightForWidth(width()));
    }
    return hint;
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a new width can rewrap the words; a change of height alone leaves the hint as it was.
    if (event->size().width() != event->oldSize().width()) {
        updateGeometry();
    }
}

bool WrappingCheckBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // The label gets the release even when the pointer has left it, so letting go outside
        // cancels the click.
        if (release->button() == Qt::LeftButton && label_->rect().contains(release->position().toPoint())) {
            box_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmorin
