#pragma once
// Who still sees a member who appears offline: the appear-offline toggle, the list the server keeps,
// and adding a name typed or picked from the buddies. The sheet only shows the session's copy and asks
// the server for changes.
#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class BuddyList;
class Operators;

class VisibleToSheet : public QDialog {
    Q_OBJECT

public:
    VisibleToSheet(Account& account, BuddyList& buddies, Operators& operators, QWidget* parent = nullptr);

    void add();
    // Puts a name on the list or takes it off; the problem goes first.
    void change(const std::string& name, bool visible);

private:
    void showList();
    void showSuggestions();

    Account& account_;
    BuddyList& buddies_;
    Operators& operators_;
    QCheckBox* invisible_;
    QVBoxLayout* rows_;
    QLineEdit* name_;
    QPushButton* buddiesMenu_;
    QPushButton* add_;
    QLabel* addNotYet_;
    QLabel* problem_;
};

} // namespace velmorin
