#pragma once
// A pane whose body is a list drawn from row looks with the chosen row's detail beside it (Members,
// Reports): the list over the pane's rows under what the pane puts above it, its empty state, a click
// that chooses, the row kept chosen by its number across each load, the list following the choice
// without choosing again itself, and beside it the detail built for the chosen row, or a nothing-chosen
// state. A choice that moves tells the pane (`selectionMoved`), so that what was shown for one row is
// not left under another.
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "app/admin/admin_split.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/widgets/controls/empty_state.hpp"

#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmorin {

template <class Item> class AdminRowsPane : public AdminLoadingPane {
public:
    using Rows = AdminRows<Item, int64_t>;

    const std::vector<Item>& items() const { return rows_.all(); }
    std::optional<int64_t> selection() const { return rows_.selection(); }
    const Item* selected() const { return rows_.selected(); }
    // As a click in the list.
    void select(std::optional<int64_t> key) {
        setSelection(key);
        showDetail();
    }

protected:
    AdminRowsPane(Shape shape, const AdminModels& models, Rows rows, QWidget* parent)
        : AdminLoadingPane(shape, models, parent), rows_(std::move(rows)),
          model_(new AdminRowsModel([this](int row) { return look(items()[static_cast<std::size_t>(row)]); },
                                    this)),
          list_(adminRowsView(*model_)) {
        QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this](const QModelIndex& current) {
                             if (!following_ && current.isValid()) {
                                 select(rows_.keyOf(items()[static_cast<std::size_t>(current.row())]));
                             }
                         });
    }

    // Puts the list under `aboveList` and the detail's column beside it, as the pane's body; once, in
    // the pane's constructor, before it loads.
    void setSplit(const AdminSplit::Shape& shape, QWidget* aboveList) {
        split_ = AdminSplit::make(shape, aboveList, *list_, [this](QWidget* body) { setBody(body); });
        showList();
        showDetail();
    }

    QListView& list() const { return *list_; }
    // The detail the pane shows now, if any.
    QWidget* shownDetail() const { return detail_; }
    virtual RowLook look(const Item& item) const = 0;
    virtual void selectionMoved() = 0;
    // What the list says when it lists nothing.
    virtual AdminSplit::Empty empty() const = 0;
    // Builds the detail for the chosen row; again whenever the row changes.
    virtual QWidget* detail(const Item& item) = 0;

    // The list, or its empty state.
    void showList() {
        if (rows_.empty()) {
            const AdminSplit::Empty shown = empty();
            split_.empty->show(shown.symbol, shown.title, {});
            split_.listStack->setCurrentWidget(split_.empty);
        } else {
            split_.listStack->setCurrentWidget(list_);
        }
    }
    void showDetail() {
        const Item* item = selected();
        if (item == nullptr) {
            shown_.reset();
            split_.detailStack->setCurrentWidget(split_.nothingChosen);
            putDetail(*split_.scroll, nullptr);
            return;
        }
        split_.detailStack->setCurrentWidget(split_.scroll);
        if (detail_ && shown_ == *item) {
            return;
        }
        shown_ = *item;
        QWidget* made = detail(*item);
        putDetail(*split_.scroll, made);
        detail_ = made;
    }
    // Draws the detail afresh at its next showing, though its row is the same.
    void redrawDetail() { shown_.reset(); }

    std::optional<RowKey> shownRow() const override { return rowKey(rows_.shownKey()); }
    void take(const AdminData* data) override {
        if (rows_.take(data)) {
            selectionMoved();
        }
    }
    void refill() override {
        following_ = true;
        model_->reset(static_cast<int>(items().size()));
        following_ = false;
        showSelection();
        showList();
        showDetail();
    }
    void setSelection(std::optional<int64_t> key) {
        if (rows_.select(key)) {
            selectionMoved();
        }
        showSelection();
    }

    Rows rows_;

private:
    void showSelection() {
        following_ = true;
        showCurrentRow(*list_, rows_.rowOf(rows_.selection()));
        following_ = false;
    }

    AdminRowsModel* model_;
    QListView* list_;
    bool following_ = false;
    AdminSplit::Parts split_;
    // The row the detail was built for, to build it again only when the row changed.
    std::optional<Item> shown_;
    QPointer<QWidget> detail_;
};

} // namespace velmorin
