#include "app/widgets/sizes/least_size.hpp"

#include "app/widgets/helpers/kept_child.hpp"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace velmorin::LeastSize {
namespace {

// Whether an event can change what a widget needs: a child shown, hidden, added or grown asks its parent
// for a new layout, and a new face or look changes every child's need. Not a child's removal, which a
// widget being destroyed hears too.
bool changesNeed(const QEvent& event) {
    switch (event.type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::ChildAdded:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        return true;
    default:
        return false;
    }
}

class FloorKeeper : public QObject {
public:
    static FloorKeeper& of(QWidget& widget) {
        return keptChild<FloorKeeper>(widget, [&widget] { return new FloorKeeper(widget); });
    }

    void set(QSize floor, Wrapping wrapping) {
        floor_ = floor;
        wrapping_ = wrapping;
        hold();
    }

private:
    explicit FloorKeeper(QWidget& widget) : QObject(&widget), widget_(widget) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && changesNeed(*event)) {
            hold();
        }
        return QObject::eventFilter(watched, event);
    }

    void hold() {
        const QSize wanted = needed(widget_, floor_, wrapping_);
        if (wanted != widget_.minimumSize()) {
            widget_.setMinimumSize(wanted);
        }
    }

    QWidget& widget_;
    QSize floor_;
    Wrapping wrapping_ = Wrapping::atLeastWidth;
};

class ContentsWidthKeeper : public QObject {
public:
    static ContentsWidthKeeper& of(QScrollArea& scroll) {
        return keptChild<ContentsWidthKeeper>(scroll, [&scroll] { return new ContentsWidthKeeper(scroll); });
    }

    void hold() {
        QWidget* contents = scroll_.widget();
        int need = 0;
        if (contents != nullptr) {
            // As a layout holds it: its own least width where one is set, else its hint.
            need = QWidgetItem(contents).minimumSize().width() + 2 * scroll_.frameWidth();
            if (scroll_.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                need += scroll_.verticalScrollBar()->sizeHint().width();
            }
        }
        if (need != scroll_.minimumWidth()) {
            scroll_.setMinimumWidth(need);
        }
    }

private:
    explicit ContentsWidthKeeper(QScrollArea& scroll) : QObject(&scroll), scroll_(scroll) {
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.installEventFilter(this);
        // What it shows is the viewport's child: a new one, or one whose need changed, is heard there.
        scroll.viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (changesNeed(*event)) {
            hold();
        }
        return QObject::eventFilter(watched, event);
    }

    QScrollArea& scroll_;
};

} // namespace

QSize needed(const QWidget& widget, QSize floor, Wrapping wrapping) {
    QLayout* layout = widget.layout();
    QSize need = layout != nullptr ? layout->totalMinimumSize() : widget.minimumSizeHint();
    // A layout's least height leaves out words that wrap: at the least width they take more lines.
    if (layout != nullptr && layout->hasHeightForWidth() && wrapping == Wrapping::atLeastWidth) {
        const int width = std::max(need.width(), floor.width());
        need.setHeight(std::max(need.height(), layout->totalHeightForWidth(width)));
    }
    return need.expandedTo(floor).expandedTo({0, 0});
}

void atLeast(QWidget& widget, QSize floor, Wrapping wrapping) {
    FloorKeeper::of(widget).set(floor, wrapping);
}

void widthOfContents(QScrollArea& scroll) {
    ContentsWidthKeeper::of(scroll).hold();
}

void grown(QWidget& widget) {
    for (QWidget* at = widget.parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (QLayout* layout = at->layout(); layout != nullptr) {
            // A layout laid out already answers an activation with nothing until it is invalidated.
            layout->invalidate();
            layout->activate();
        } else {
            // A split holds its panes without a layout: its parent's layout asks it again.
            at->updateGeometry();
        }
        if (at->isWindow()) {
            break;
        }
    }
}

void picture(QWidget& widget, QSize size) {
    widget.setFixedSize(size);
}

} // namespace velmorin::LeastSize
