#pragma once
// The classic-client password: the pane's "Classic Clients" section (whether one exists and where
// old clients connect) and the sheet that has the server make one and shows it once.
#include "app/account/account_rules.hpp"
#include "app/account/password_form.hpp"

#include <QDialog>
#include <QGroupBox>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class ConnectionStatus;
class SignInCodeField;

// Where classic clients connect: the host the member signed on to, and the member's name.
AccountRules::ClassicPlace classicPlace(const Account& account, const ConnectionStatus& connection);

class NewClassicPasswordSheet : public QDialog {
    Q_OBJECT

public:
    NewClassicPasswordSheet(Account& account, const ConnectionStatus& connection, QWidget* parent = nullptr);

private:
    void refresh();
    void make();
    // The password of a change that came while no request was outstanding, taken off the session.
    void taken();
    void showPassword(const std::string& password);

    Account& account_;
    const ConnectionStatus& connection_;
    PasswordForm form_;
    bool working_ = false;
    bool shown_ = false;
};

class ClassicPasswordSection : public QGroupBox {
    Q_OBJECT

public:
    ClassicPasswordSection(Account& account, const ConnectionStatus& connection, QWidget* parent = nullptr);

    QDialog* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    Account& account_;
    const ConnectionStatus& connection_;
    QVBoxLayout* rows_;
    QPointer<QDialog> sheet_;
};

} // namespace velmorin
