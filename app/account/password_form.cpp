/*
 * Builds the widgets that ask for an account password inside a dialog the caller owns, and opens
 * dialogs through a slot that holds one at a time. The struct returned by make is plain pointers
 * into the dialog, so it is good for as long as the dialog lives. The caller's callback is
 * connected here but not run, so the caller runs it once for the starting state. When the server
 * has answered, replaceWith puts the result in the form's place.
 */
#include "app/account/password_form.hpp"

#include "app/account/account_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "clientkit/session/models/account.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

PasswordForm PasswordForm::make(QDialog& sheet, Account& account, int width, SheetLook::OwnWords title,
                                SheetLook::OwnWords intro, const QString& action, const char* actionName,
                                const std::function<void()>& refresh) {
    sheet.setWindowTitle(title.text());
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(20, 20, 20, 20);
    // Keeps the dialog at its layout's size hint, so it follows the code field as it comes and
    // goes and the content swapped in later.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* widget = new QWidget;
    widget->setObjectName("asking");
    // The two side margins of 20 come off: a width of 340 leaves a column of 300.
    const int columnWidth = width - 40;
    FaceSizes::hold(*widget, {.fixedWidth = columnWidth});
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(SheetLook::wrappingLabel(title, TextRole::headline));
    QLabel* explanation = SheetLook::wrappingLabel(intro, TextRole::body);
    explanation->setObjectName("intro");
    column->addWidget(explanation);
    // The two null pointers are the action and its reason label, filled in once the button row
    // exists below the error line.
    PasswordForm form{widget,
                      SheetLook::secureField(QStringLiteral("Password"), "password"),
                      new SignInCodeField(QStringLiteral("Code from your authenticator")),
                      SheetLook::errorLine(),
                      nullptr,
                      nullptr,
                      columnWidth};
    column->addWidget(form.password);
    column->addWidget(form.code);
    column->addWidget(form.error);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(sheet, action, actionName);
    form.action = buttons.action;
    form.notYet = buttons.notYet;
    column->addLayout(buttons.row);
    outer->addWidget(widget);
    form.action->setDefault(true);
    // The sheet is the context object, so these connections end with it, including the one from
    // the longer-lived account.
    QObject::connect(form.password, &QLineEdit::textChanged, &sheet, refresh);
    QObject::connect(form.code, &QLineEdit::textChanged, &sheet, refresh);
    QObject::connect(&account, &Account::twoFactorChanged, &sheet, refresh);
    return form;
}

void PasswordForm::refresh(const Account& account, bool working) const {
    code->setVisible(account.needsCode());
    GreyReason::apply(*action, *notYet,
                      AccountRules::withPasswordNotYet(password->text().toStdString(),
                                                       code->text().toStdString(), account.needsCode(),
                                                       working));
}

// The old column is hidden and leaves the layout but stays a child of the sheet, so the form's
// pointers remain valid. The default moves as well, so Enter presses the new button.
void PasswordForm::replaceWith(QDialog& sheet, QWidget* shown, QPushButton* defaultButton) const {
    widget->hide();
    sheet.layout()->removeWidget(widget);
    // The form's column in the face the sheet wears, not the sheet's width less its margins by number.
    FaceSizes::hold(*shown, {.fixedWidth = columnWidth});
    sheet.layout()->addWidget(shown);
    action->setDefault(false);
    defaultButton->setDefault(true);
}

// The sheet must come from new, as closing it deletes it. The call returns at once, since open
// does not wait for an answer as exec does.
void presentSheet(QPointer<QDialog>& slot, QDialog* sheet) {
    if (slot) {
        slot->close();
    }
    slot = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

} // namespace velmorin
