#pragma once
// Counts the work a window is asked to do while it lives: layout passes requested anywhere inside it, sizes
// it took, widgets made inside it (and straight inside it), and widgets restyled. A change that shows nothing
// new should cost neither.
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace velmorin::testing {

class WidgetWorkCount : public QObject {
public:
    explicit WidgetWorkCount(QWidget& window) : window_(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~WidgetWorkCount() override { QApplication::instance()->removeEventFilter(this); }

    int layouts() const { return layouts_; }
    int widgetsMade() const { return widgetsMade_; }
    // Widgets made straight inside the window, not in its parts.
    int childrenMade() const { return childrenMade_; }
    // Widgets given their style again (a style sheet set, even the same one, restyles and redraws).
    int restyles() const { return restyles_; }
    // Times the window itself took a new size.
    int resizes() const { return resizes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || (widget != &window_ && !window_.isAncestorOf(widget))) {
            return false;
        }
        if (event->type() == QEvent::LayoutRequest) {
            ++layouts_;
        } else if (event->type() == QEvent::Resize && widget == &window_) {
            ++resizes_;
        } else if (event->type() == QEvent::StyleChange) {
            ++restyles_;
        } else if (event->type() == QEvent::ChildAdded &&
                   static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            ++widgetsMade_;
            childrenMade_ += widget == &window_ ? 1 : 0;
        }
        return false;
    }

private:
    QWidget& window_;
    int layouts_ = 0;
    int widgetsMade_ = 0;
    int childrenMade_ = 0;
    int restyles_ = 0;
    int resizes_ = 0;
};

} // namespace velmorin::testing
