#pragma once
// The Reports pane: the abuse reports the server holds, in its order, open ones only unless "Show
// resolved" is on; the selected report in full with its evidence and their verification marks; and
// the form that resolves an open report through the pane's runner, followed by a reload.
#include "app/admin/admin_models.hpp"
#include "app/admin/reports_pane_rules.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QListView;
class QScrollArea;
class QStackedLayout;

namespace velmorin {

class AdminLoader;
class AdminReportDetail;
class AdminRowsModel;
class AdminRunner;
class EmptyState;

class AdminReportsPane : public QWidget {
    Q_OBJECT

public:
    using ShowMember = std::function<void(const std::string& member)>;

    AdminReportsPane(AdminModels models, ShowMember showMember, QWidget* parent = nullptr);
    ~AdminReportsPane() override;

    void load();
    const std::vector<AdminReport>& reports() const { return reports_; }
    std::optional<int64_t> selection() const { return selection_; }
    const AdminReport* selected() const;
    const std::optional<std::string>& loadError() const { return loadError_; }
    bool includeResolved() const { return includeResolved_; }
    void setIncludeResolved(bool on);
    ReportsPaneRules::Form& form() { return form_; }
    AdminRunner& runner() const { return *runner_; }
    AdminReportDetail* detail() const;

    // As a click in the list.
    void select(std::optional<int64_t> id);
    // The resolve button.
    void resolve();
    // "View Member".
    void viewMember(int64_t number);

private:
    void answered(const Answer<AdminData>& answer);
    void setSelection(std::optional<int64_t> id);
    void showList();
    void showDetail();

    AdminModels models_;
    ShowMember showMember_;
    std::vector<AdminReport> reports_;
    std::optional<int64_t> selection_;
    bool includeResolved_ = false;
    std::optional<std::string> loadError_;
    ReportsPaneRules::Form form_;
    std::optional<AdminReport> shown_;

    AdminRunner* runner_;
    AdminLoader* loader_;
    QCheckBox* showResolved_;
    AdminRowsModel* model_;
    QListView* list_;
    QStackedLayout* listStack_;
    EmptyState* empty_;
    QStackedLayout* detailStack_;
    EmptyState* noSelection_;
    QScrollArea* scroll_;
    QPointer<AdminReportDetail> detail_;
    bool following_ = false;
};

} // namespace velmorin
