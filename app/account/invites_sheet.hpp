#pragma once
// The member's invite codes: how many are left this month, making one, copying a code or its link to
// pass on, and cancelling one still available. The server makes and counts the codes; the sheet shows
// what it last sent.
#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmorin {

class Account;

class InvitesSheet : public QDialog {
    Q_OBJECT

public:
    explicit InvitesSheet(Account& account, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showInvites();

    Account& account_;
    QWidget* waiting_;
    QWidget* content_;
    QLabel* allowance_;
    QPushButton* make_;
    QVBoxLayout* rows_;
    QLabel* empty_;
    QWidget* list_;
    QLabel* error_;
    // The code of the invite last copied while the sheet is open.
    std::optional<std::string> copied_;
};

} // namespace velmorin
