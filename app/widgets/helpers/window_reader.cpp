#include "app/widgets/helpers/window_reader.hpp"

#include <QEvent>
#include <QTimer>

namespace velmorin {

WindowReader::WindowReader(WindowBinding binding, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    scheduleWrite();
}

QWidget* WindowReader::hostWindow() const {
    return parentWidget() == nullptr ? nullptr : window();
}

void WindowReader::update() {
    // Identity, not equality: the same window object needs no write.
    if (binding_.get() == hostWindow()) {
        return;
    }
    scheduleWrite();
}

bool WindowReader::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        update();
    }
    return QWidget::event(event);
}

void WindowReader::scheduleWrite() {
    // The window is read when the job runs, not when it is queued.
    QTimer::singleShot(0, this, [this] { binding_.set(hostWindow()); });
}

} // namespace velmorin
