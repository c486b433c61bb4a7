#pragma once
// The Audit Log pane: what operators did, as the server keeps it, in the server's order (at most 500
// entries). A failed load shows why in place of the table.
#include "app/admin/admin_columns.hpp"
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <vector>

namespace velmorin {

class AdminAuditPane : public AdminLoadingPane {
    Q_OBJECT

public:
    explicit AdminAuditPane(AdminModels models, QWidget* parent = nullptr);
    ~AdminAuditPane() override;

    const std::vector<AdminAuditEntry>& entries() const { return entries_.all(); }

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override { entries_.take(data); }
    void refill() override;

    AdminRows<AdminAuditEntry> entries_{&AdminData::audit};
    AdminColumns<AdminAuditEntry>* table_;
};

} // namespace velmorin
