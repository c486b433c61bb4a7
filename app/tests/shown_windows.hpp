#pragma once
// Hears of every widget shown on the screen as a window of its own while it lives: a test of a window that
// must open no other.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace velmorin::testing {

class ShownWindows : public QObject {
public:
    explicit ShownWindows(std::function<void(QWidget&)> shown) : shown_(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && widget->isWindow() && !widget->testAttribute(Qt::WA_DontShowOnScreen)) {
                shown_(*widget);
            }
        }
        return false;
    }

private:
    std::function<void(QWidget&)> shown_;
};

} // namespace velmorin::testing
