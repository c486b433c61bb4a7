#pragma once
// The sheet that adds a member of the service: a name or member number and a group.
#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmorin {

class BuddyList;

class AddBuddySheet : public QDialog {
    Q_OBJECT

public:
    AddBuddySheet(BuddyList& buddies, const std::string& prefill, QWidget* parent);

private:
    BuddyList& buddies_;
    QLineEdit* name_;
    QComboBox* group_ = nullptr;
    QPushButton* add_;
};

} // namespace velmorin
