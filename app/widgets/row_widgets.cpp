#include "app/widgets/row_widgets.hpp"

#include "app/widgets/kept_child.hpp"
#include "app/widgets/once_per_turn.hpp"

#include <QEvent>
#include <QLayout>
#include <QListWidget>
#include <QResizeEvent>

#include <algorithm>

namespace velmorin::RowWidgets {
namespace {

// A list not laid out yet is narrower than any row is drawn: its rows are measured at this width until then.
constexpr int leastWidth = 260;

int heightOf(QWidget& row, int width) {
    QLayout* layout = row.layout();
    if (layout == nullptr) {
        return row.sizeHint().height();
    }
    // A hidden row's layouts keep what they measured until they are laid out again: activated first, every
    // layout inside measures the fonts and texts it holds now.
    layout->activate();
    return std::max(layout->totalHeightForWidth(width), row.minimumSizeHint().height());
}

// The list's rows measured again, once a turn however many of them asked.
class RowMeasures : public QObject {
public:
    static RowMeasures& of(QListWidget& list) {
        return keptChild<RowMeasures>(list, [&list] { return new RowMeasures(list); });
    }

    void measure(QListWidgetItem& item, QWidget& row) const {
        item.setSizeHint(QSize(0, heightOf(row, width())));
    }

    void watch(QWidget& row) { row.installEventFilter(this); }

private:
    explicit RowMeasures(QListWidget& list)
        : QObject(&list), list_(list), viewport_(list.viewport()), again_(*this, [this] { measureAll(); }) {
        viewport_->installEventFilter(this);
    }

    int width() const { return std::max(list_.viewport()->width(), leastWidth); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Never the list itself here: its rows and viewport are told of their end while it goes.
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
        for (int index = 0; index < list_.count(); ++index) {
            QListWidgetItem* item = list_.item(index);
            QWidget* row = list_.itemWidget(item);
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
            list_.doItemsLayout();
        }
    }

    QListWidget& list_;
    QWidget* viewport_;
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

} // namespace velmorin::RowWidgets
