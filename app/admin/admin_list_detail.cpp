/*
 * Builds a splitter of two stacks: the list or its empty state on the left, a detail or a
 * placeholder on the right. A row's id travels in its item's `Qt::UserRole` data, where `fill`
 * puts it and the selection handler reads it to emit `chosen`. The two sides are not tied together
 * here: `fill` leaves the detail as it is, and the owner calls `showDetail` to change it.
 */
#include "app/admin/admin_list_detail.hpp"

#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/layout/row_widgets.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QListWidget>
#include <QStackedLayout>

namespace velmorin {
namespace {

EmptyState* emptyState(const AdminListDetail::Empty& empty) {
    auto* state = new EmptyState;
    state->setObjectName(empty.name);
    state->show(empty.symbol, empty.title, empty.description);
    return state;
}

} // namespace

AdminListDetail::AdminListDetail(const QString& listName, Empty emptyList, Empty nothingChosen,
                                 QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
    setChildrenCollapsible(false);
    auto* left = new QWidget;
    FaceSizes::windowColumn(*left, 260);
    listStack_ = new QStackedLayout(left);
    list_ = new QListWidget;
    list_->setObjectName(listName);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        // A selection that becomes empty emits nothing, so the last detail stays until the owner
        // replaces it.
        if (!selected.isEmpty()) {
            emit chosen(selected.front()->data(Qt::UserRole).toString().toStdString());
        }
    });
    listStack_->addWidget(list_);
    emptyList_ = emptyState(emptyList);
    listStack_->addWidget(emptyList_);
    addWidget(left);

    auto* right = new QWidget;
    FaceSizes::windowColumn(*right, 380);
    right_ = new QStackedLayout(right);
    nothingChosen_ = emptyState(nothingChosen);
    right_->addWidget(nothingChosen_);
    addWidget(right);
    // Only the right side stretches, so it takes the width a larger window gives.
    setStretchFactor(1, 1);
    setSizes({300, 600});
}

void AdminListDetail::fill(const std::vector<Row>& rows, const std::optional<std::string>& selection,
                           bool showEmpty) {
    // Clearing and selecting below would otherwise emit `chosen` for a choice nobody made, while
    // the list is half filled.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, qs(row.id));
        RowWidgets::place(*list_, *item, row.widget);
        // An id that isn't among the rows leaves the list with nothing selected.
        if (selection && row.id == *selection) {
            item->setSelected(true);
        }
    }
    listStack_->setCurrentWidget(showEmpty ? static_cast<QWidget*>(emptyList_) : list_);
    PaletteRules::inkSelectedRows(*list_);
}

void AdminListDetail::showDetail(QWidget* detail) {
    if (detail_ != nullptr) {
        right_->removeWidget(detail_);
        // Leaving the layout doesn't take the widget off its parent, so it is hidden until its
        // deletion. That is deferred so that a handler of the detail's own which led here can
        // still finish.
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (detail == nullptr) {
        right_->setCurrentWidget(nothingChosen_);
        return;
    }
    detail_ = detail;
    right_->addWidget(detail_);
    right_->setCurrentWidget(detail_);
}

} // namespace velmorin
