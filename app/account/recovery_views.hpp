#pragma once
// Recovery codes: the sheet that makes a new one with the password, the view that shows a code once,
// that view as a sheet of its own for a code the server sent unasked, and the buddy list's nudge to
// make one. A code is opaque text: shown exactly as sent, written nowhere.
#include "app/account/password_form.hpp"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class SignInCodeField;

// What the server hands out once, shown once: the secret in a selectable, 20-point semibold
// monospaced box, a caption under it, and a row of "Copy" (which becomes "Copied"; the secret goes
// through the secret clipboard) and the trailing button. `shown` is the secret as drawn: plain, or
// marked up by the caller.
void addSecretShownOnce(QVBoxLayout& column, const std::string& secret, const QString& shown,
                        Qt::TextFormat format, const char* objectName, SheetLook::OwnWords caption,
                        QPushButton* trailing);

class RecoveryCodeView : public QWidget {
    Q_OBJECT

public:
    RecoveryCodeView(const std::string& code, std::function<void()> saved, QWidget* parent = nullptr);

    QPushButton* savedButton() const { return saved_; }

private:
    QPushButton* saved_;
};

class RecoveryCodeSheet : public QDialog {
    Q_OBJECT

public:
    explicit RecoveryCodeSheet(const std::string& code, QWidget* parent = nullptr);
};

class NewRecoveryCodeSheet : public QDialog {
    Q_OBJECT

public:
    explicit NewRecoveryCodeSheet(Account& account, QWidget* parent = nullptr);

private:
    void refresh();
    void make();

    Account& account_;
    PasswordForm form_;
    bool working_ = false;
};

class RecoveryNudge : public QWidget {
    Q_OBJECT

public:
    explicit RecoveryNudge(Account& account, QWidget* parent = nullptr);

    QDialog* sheet() const { return sheet_; }

private:
    Account& account_;
    QPointer<QDialog> sheet_;
};

} // namespace velmorin
