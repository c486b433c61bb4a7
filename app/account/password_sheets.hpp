#pragma once
// The sheets of the pane's Account section that change the account itself: a new password, and the
// end of the account. Both check only what they must and show the server's refusals as worded.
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
class SignInCodeField;

class ChangePasswordSheet : public QDialog {
    Q_OBJECT

public:
    explicit ChangePasswordSheet(Account& account, QWidget* parent = nullptr);

private:
    void refresh();
    void change();
    void finished(const std::optional<std::string>& error);

    Account& account_;
    QWidget* asking_;
    QWidget* changed_;
    QLineEdit* current_;
    QLineEdit* replacement_;
    QLineEdit* confirm_;
    SignInCodeField* code_;
    QLabel* error_;
    QPushButton* action_;
    QLabel* notYet_ = nullptr;
    bool working_ = false;
};

class DeleteAccountSheet : public QDialog {
    Q_OBJECT

public:
    explicit DeleteAccountSheet(Account& account, QWidget* parent = nullptr);

private:
    void refresh();
    void remove();

    Account& account_;
    QCheckBox* understood_;
    QLineEdit* password_;
    SignInCodeField* code_;
    QLabel* error_;
    QPushButton* action_;
    QLabel* notYet_ = nullptr;
    bool working_ = false;
};

} // namespace velmorin
