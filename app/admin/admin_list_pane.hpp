#pragma once
// A pane whose body is a list of rows with the chosen row's detail beside it (Pictures, Gallery): the
// rows kept by their identity across each load, the list's empty state only after a load that listed
// nothing, and the reason field its detail shares, emptied once the server took what was sent with it.
#include "app/admin/admin_list_detail.hpp"
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"

#include <string>
#include <vector>

namespace velmorin {

template <class Item> class AdminListPane : public AdminLoadingPane {
public:
    using Rows = AdminRows<Item, std::string>;

    const std::vector<Item>& items() const { return rows_.all(); }
    const std::optional<std::string>& selection() const { return rows_.selection(); }
    const std::string& reason() const { return reason_; }
    // Chooses a row by its identity, as a click on it does.
    void select(const std::optional<std::string>& id) {
        rows_.select(id);
        fillList();
        showChosen();
    }

protected:
    // The chosen row while it is listed, else the first.
    AdminListPane(Shape shape, const AdminModels& models, typename Rows::Field field,
                  typename Rows::KeyOf keyOf, AdminListDetail* split, QWidget* parent)
        : AdminLoadingPane(shape, models, parent), rows_(field, keyOf, AdminKeep::listedOrFirst),
          split_(split) {
        QObject::connect(split_, &AdminListDetail::chosen, this, [this](const std::string& id) {
            rows_.select(id);
            showChosen();
        });
    }

    // Puts the list under what stands above it, and loads.
    void start() {
        setBody(split_);
        AdminListPane::refill();
        load();
    }

    virtual QWidget* rowView(const Item& item) = 0;
    // The chosen row's detail.
    virtual QWidget* detail(const Item& item) = 0;

    std::optional<RowKey> shownRow() const override { return rowKey(rows_.shownKey()); }
    void take(const AdminData* data) override { rows_.take(data); }
    void refill() override {
        fillList();
        showChosen();
    }

    void fillList() {
        std::vector<AdminListDetail::Row> rows;
        for (const Item& item : rows_.all()) {
            rows.push_back({rows_.keyOf(item), rowView(item)});
        }
        split_->fill(rows, rows_.selection(), loaded() && rows_.empty() && !failure());
    }
    void showChosen() {
        const Item* item = rows_.selected();
        split_->showDetail(item != nullptr ? detail(*item) : nullptr);
    }

    // Sends an action with the reason as typed now; the reason empties only once the server took it,
    // so that a refused one can be sent again.
    void actWithReason(AdminAction action) {
        act(std::move(action),
            [this, sent = reason_] {
                if (reason_ == sent) {
                    reason_.clear();
                }
            },
            {{.what = "Reason", .text = reason_}});
    }

    Rows rows_;
    AdminListDetail* split_;
    std::string reason_;
};

} // namespace velmorin
