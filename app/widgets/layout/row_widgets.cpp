#include "app/widgets/layout/row_widgets.hpp"

#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/time/once_per_turn.hpp"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <QLayout>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmorin::RowWidgets {
namespace {

// A list not laid out yet is narrower than any row is drawn: its rows are measured at this width until then.
constexpr int leastWidth = 260;
constexpr const char* measuredProperty = "rowHeight";

// A hidden row's layouts keep what they measured until they are laid out again, and a wrapping label
// holds the height of the width it had: laid out from the inside out first, every layout inside
// measures the fonts and texts it holds now.
void layOut(QWidget& row) {
    QList<QWidget*> parts = row.findChildren<QWidget*>();
    std::for_each(parts.rbegin(), parts.rend(), [](QWidget* part) {
        if (part->layout() != nullptr && !part->isWindow()) {
            part->layout()->activate();
        }
    });
    if (row.layout() != nullptr) {
        row.layout()->activate();
    }
}

// An item's row: never less than its layout's least height.
int heightOf(QWidget& row, int width) {
    QLayout* layout = row.layout();
    if (layout == nullptr) {
        return row.sizeHint().height();
    }
    layOut(row);
    return std::max(layout->totalHeightForWidth(width), row.minimumSizeHint().height());
}

// An index's row: the height its words take at the width, as the view gives it.
int indexHeightOf(QWidget& row, int width) {
    layOut(row);
    return row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height();
}

// The view's widget rows measured again, once a turn however many of them asked.
class RowMeasures : public QObject {
public:
    static RowMeasures& of(QAbstractItemView& view) {
        return keptChild<RowMeasures>(view, [&view] { return new RowMeasures(view); });
    }

    void measure(QListWidgetItem& item, QWidget& row) const {
        item.setSizeHint(QSize(0, heightOf(row, width())));
    }

    // An index's row: a view lays it out at least as tall as the widget's own hint, so the widget is held
    // to the height measured, which its delegate gives.
    bool measure(QWidget& row) const {
        // It spans the viewport, as wide as it is drawn.
        const int measured = indexHeightOf(row, view_.viewport()->width());
        if (row.property(measuredProperty).toInt() == measured) {
            return false;
        }
        row.setProperty(measuredProperty, measured);
        row.setMaximumHeight(measured);
        return true;
    }

    void watch(QWidget& row) { row.installEventFilter(this); }

    void watch(const QModelIndex& index, QWidget& row) {
        std::erase_if(indexRows_,
                      [](const auto& entry) { return !entry.first.isValid() || entry.second.isNull(); });
        indexRows_.emplace_back(index, &row);
        watch(row);
    }

    void again() { again_.request(); }

    void told(const QModelIndex& index) const {
        if (QAbstractItemDelegate* delegate = view_.itemDelegateForIndex(index)) {
            emit delegate->sizeHintChanged(index);
        }
    }

private:
    explicit RowMeasures(QAbstractItemView& view)
        : QObject(&view), view_(view), list_(qobject_cast<QListWidget*>(&view)), viewport_(view.viewport()),
          again_(*this, [this] { measureAll(); }) {
        viewport_->installEventFilter(this);
    }

    int width() const { return std::max(view_.viewport()->width(), leastWidth); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Never the view itself here: its rows and viewport are told of their end while it goes.
        // Only a new width wraps a row's texts otherwise.
        const bool resized = watched == viewport_ && event->type() == QEvent::Resize &&
                             static_cast<QResizeEvent*>(event)->oldSize().width() != viewport_->width();
        if (resized || (watched != viewport_ && event->type() == QEvent::LayoutRequest)) {
            again_.request();
        }
        return QObject::eventFilter(watched, event);
    }

    void measureAll() {
        bool changed = false;
        for (int index = 0; list_ != nullptr && index < list_->count(); ++index) {
            QListWidgetItem* item = list_->item(index);
            QWidget* row = list_->itemWidget(item);
            if (row == nullptr) {
                continue;
            }
            const QSize wanted(0, heightOf(*row, width()));
            if (item->sizeHint() != wanted) {
                item->setSizeHint(wanted);
                changed = true;
            }
        }
        // A list view places its rows by their size hints only when it lays its items out.
        if (changed) {
            list_->doItemsLayout();
        }
        // A copy: a delegate told may replace a row.
        const auto indexRows = indexRows_;
        for (const auto& [index, row] : indexRows) {
            if (index.isValid() && row && view_.indexWidget(index) == row && measure(*row)) {
                told(index);
            }
        }
    }

    QAbstractItemView& view_;
    QListWidget* list_;
    QWidget* viewport_;
    std::vector<std::pair<QPersistentModelIndex, QPointer<QWidget>>> indexRows_;
    OncePerTurn again_;
};

} // namespace

void place(QListWidget& list, QListWidgetItem& item, QWidget* row) {
    RowMeasures& measures = RowMeasures::of(list);
    measures.measure(item, *row);
    // The row's former widget goes with its replacement.
    list.setItemWidget(&item, row);
    measures.watch(*row);
}

void place(QAbstractItemView& view, const QModelIndex& index, QWidget* row) {
    RowMeasures& measures = RowMeasures::of(view);
    view.setIndexWidget(index, row);
    measures.measure(*row);
    measures.watch(index, *row);
    measures.told(index);
}

void changed(QWidget& row) {
    for (QWidget* at = row.parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(at)) {
            RowMeasures::of(*view).again();
            return;
        }
    }
}

int height(const QWidget& row) {
    const QVariant measured = row.property(measuredProperty);
    return measured.isValid() ? measured.toInt() : row.sizeHint().height();
}

} // namespace velmorin::RowWidgets
