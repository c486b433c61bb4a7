#pragma once
// The Audit Log pane: what operators did, as the server keeps it, in the server's order (at most 500
// entries). A failed load shows why in place of the table.
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedLayout;
class QTableWidget;

namespace velmorin {

class AdminLoader;

class AdminAuditPane : public QWidget {
    Q_OBJECT

public:
    explicit AdminAuditPane(AdminModels models, QWidget* parent = nullptr);
    ~AdminAuditPane() override;

    void load();
    const std::vector<AdminAuditEntry>& entries() const { return entries_; }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    void answered(const Answer<AdminData>& answer);
    void fill();

    std::vector<AdminAuditEntry> entries_;
    std::optional<std::string> failure_;
    AdminLoader* loader_;
    QStackedLayout* stack_;
    QTableWidget* table_;
    QLabel* failed_;
};

} // namespace velmorin
