#pragma once
// A window at its least size, and what it crushes or cuts there: a window whose least size is a number
// under what its page needs squeezes a field below its own least size, wraps words into a height too
// small for their lines, or pushes a control past its edge.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace velmorin::testing {

// Lets each layout between the window and its children answer the requests a change posted (a page,
// a banner, a draft's lines travel up a level at a time), then takes the window to its least size.
inline void atLeastSize(QWidget& window) {
    for (int level = 0; level < 12; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    window.resize(window.minimumSize());
    for (int level = 0; level < 12; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// The fields, buttons and words under `part` that are smaller than they ask to be at least (for wrapped
// words, than their lines need at their width) or that reach past `window`'s edge, each named with what
// it shows.
inline QStringList crushedOrCut(const QWidget& window, const QWidget& part) {
    QStringList found;
    const QRect inside = window.rect();
    for (const QWidget* widget : part.findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QLineEdit*>(widget) != nullptr ||
                             qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<const QLabel*>(widget) != nullptr;
        if (!control || !widget->isVisibleTo(&window)) {
            continue;
        }
        // What a layout holds it to at least: its own least size where one is set, else its hint.
        const QSize least = QWidgetItem(const_cast<QWidget*>(widget)).minimumSize();
        const int tall =
            widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : least.height();
        const QRect at(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (widget->width() < least.width() || widget->height() < tall || !inside.contains(at)) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            const QString shows = label != nullptr    ? label->text()
                                  : button != nullptr ? button->text()
                                                      : QString();
            found << QStringLiteral("%1 \"%2\" %3x%4 of %5x%6 at %7,%8")
                         .arg(widget->objectName(), shows.left(40))
                         .arg(widget->width())
                         .arg(widget->height())
                         .arg(least.width())
                         .arg(tall)
                         .arg(at.x())
                         .arg(at.y());
        }
    }
    return found;
}

} // namespace velmorin::testing
