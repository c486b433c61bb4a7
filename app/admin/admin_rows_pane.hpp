#pragma once
// A pane whose body is a list drawn from row looks with the chosen row's detail beside it (Members,
// Reports): the list over the pane's rows, a click that chooses, the row kept chosen by its number
// across each load, and the list following the choice without choosing again itself. A choice that
// moves tells the pane (`selectionMoved`), so that what was shown for one row is not left under another.
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "app/admin/members_pane_list.hpp"

#include <QItemSelectionModel>
#include <QListView>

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

    QListView& list() const { return *list_; }
    virtual RowLook look(const Item& item) const = 0;
    virtual void selectionMoved() = 0;
    // The list, or its empty state.
    virtual void showList() = 0;
    virtual void showDetail() = 0;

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
};

} // namespace velmorin
