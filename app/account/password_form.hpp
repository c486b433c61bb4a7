#pragma once
// The asking form of the sheets that have the server make a secret with the account password (a
// recovery code, a classic password): title, explanation, password, the sign-in code while codes are
// on, the refusal and the buttons. Its action waits for the password, and for a code while codes are
// on; texts count as typed.
#include "app/widgets/text/own_words.hpp"

#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmorin {

class Account;
class SignInCodeField;

struct PasswordForm {
    QWidget* widget;
    QLineEdit* password;
    SignInCodeField* code;
    QLabel* error;
    QPushButton* action;
    QLabel* notYet = nullptr;
    // The column's width in the standard face, which what replaces the form keeps.
    int columnWidth = 0;

    // Lays the form out in `sheet`, `width` wide; `refresh` runs on every change of the fields or of
    // whether codes are on.
    static PasswordForm make(QDialog& sheet, Account& account, int width, SheetLook::OwnWords title,
                             SheetLook::OwnWords intro, const QString& action, const char* actionName,
                             const std::function<void()>& refresh);
    void refresh(const Account& account, bool working) const;
    // Swaps the form for what the server made, which becomes the sheet's content.
    void replaceWith(QDialog& sheet, QWidget* shown, QPushButton* defaultButton) const;
};

// Shows a sheet window-modally in the slot, closing the one it held.
void presentSheet(QPointer<QDialog>& slot, QDialog* sheet);

} // namespace velmorin
