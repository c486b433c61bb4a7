#pragma once
// The form that reports a member to the operators: a reason, a note, the recent lines offered as
// evidence (which the member sees and may leave out) and an offer to block, then a thank-you. The
// windows that offer a report make its target and present it.
#include "clientkit/reports/report_target.hpp"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace velmorin {

class BuddyList;
class Operators;

class ReportSheet : public QDialog {
    Q_OBJECT

public:
    ReportSheet(BuddyList& buddies, Operators& operators, ReportTarget target, QWidget* parent = nullptr);

    const ReportTarget& target() const { return target_; }
    // What the report is about has changed while the sheet is open (a room renamed, say): the sheet
    // shows and sends the new target and keeps the member's reason, note and choices.
    void retarget(ReportTarget target);

private:
    void send();
    void showThanks(bool blocked);

    BuddyList& buddies_;
    Operators& operators_;
    ReportTarget target_;
    QWidget* form_;
    QLabel* heading_;
    QComboBox* reason_;
    QPlainTextEdit* note_;
    QCheckBox* includeMessages_ = nullptr;
    QScrollArea* evidence_ = nullptr;
    QCheckBox* alsoBlock_ = nullptr;
    QLabel* error_;
    QPushButton* action_;
    QLabel* notYet_;
    bool sending_ = false;
};

} // namespace velmorin
