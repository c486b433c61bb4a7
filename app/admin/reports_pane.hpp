#pragma once
// The Reports pane: the abuse reports the server holds, in its order, open ones only unless "Show
// resolved" is on; the selected report in full with its evidence and their verification marks; and
// the form that resolves an open report through the pane's runner, followed by a reload.
#include "app/admin/admin_rows_pane.hpp"
#include "app/admin/reports_pane_rules.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;

namespace velmorin {

class AdminReportDetail;

class AdminReportsPane : public AdminRowsPane<AdminReport> {
    Q_OBJECT

public:
    using ShowMember = std::function<void(const std::string& member)>;

    AdminReportsPane(AdminModels models, ShowMember showMember, QWidget* parent = nullptr);
    ~AdminReportsPane() override;

    const std::vector<AdminReport>& reports() const { return items(); }
    const std::optional<Sentence>& loadError() const { return failure(); }
    bool includeResolved() const { return includeResolved_; }
    void setIncludeResolved(bool on);
    ReportsPaneRules::Form& form() { return form_; }
    AdminReportDetail* detail() const;

    // The resolve button.
    void resolve();
    // "View Member".
    void viewMember(int64_t number);

private:
    AdminQuery request() const override;
    RowLook look(const AdminReport& report) const override;
    // The outcome and the form of one report are not shown under another.
    void selectionMoved() override;
    AdminSplit::Empty empty() const override;
    QWidget* detail(const AdminReport& report) override;

    AdminModels models_;
    ShowMember showMember_;
    bool includeResolved_ = false;
    ReportsPaneRules::Form form_;

    QCheckBox* showResolved_;
};

} // namespace velmorin
