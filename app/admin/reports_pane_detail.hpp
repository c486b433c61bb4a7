#pragma once
// One report in full: the header, who and what it is about, the note, the evidence with its marks,
// and the resolve form for an open report or how a resolved one ended. The form's fields edit the
// pane's form; the buttons act through the pane.
#include "protocol/records/admin/admin_report.hpp"

#include <QWidget>

namespace velmorin {

class AdminReportsPane;

class AdminReportDetail : public QWidget {
    Q_OBJECT

public:
    AdminReportDetail(const AdminReport& report, AdminReportsPane& pane, QWidget* parent = nullptr);

    const AdminReport& report() const { return report_; }

private:
    QWidget* header();
    QWidget* facts();
    QWidget* evidence();
    QWidget* resolveForm();
    QWidget* resolved();

    AdminReport report_;
    AdminReportsPane& pane_;
};

} // namespace velmorin
