/*
 * Two dialogs that send an account change to the server and wait for its answer. In both, the
 * field signals lead to refresh, which recomputes from the current texts whether the action button
 * may be pressed. A press sets the working flag, greys the button through the same refresh and
 * sends the request with a callback. A refusal clears the flag and leaves the form up for another
 * try; success ends the form, by a confirmation in one dialog and by closing in the other.
 */
#include "app/account/password_sheets.hpp"

#include "app/account/account_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "clientkit/session/models/account.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// The text goes out as UTF-8 exactly as it stands in the field, with no trimming, so spaces count
// in the match check and in the password sent.
std::string typed(const QLineEdit& field) {
    return field.text().toStdString();
}

} // namespace

// Builds two pages in one column, the form and the confirmation, with the confirmation hidden.
// Both exist from the start, so finished has just to swap which one is visible.
ChangePasswordSheet::ChangePasswordSheet(Account& account, QWidget* parent)
    : QDialog(parent), account_(account), asking_(new QWidget), changed_(new QWidget),
      current_(SheetLook::secureField(QStringLiteral("Current password"), "currentPassword")),
      replacement_(
          SheetLook::secureField(QStringLiteral("New password (6 or more characters)"), "newPassword")),
      confirm_(SheetLook::secureField(QStringLiteral("New password again"), "confirmPassword")),
      code_(new SignInCodeField(QStringLiteral("Code from your authenticator"))),
      error_(SheetLook::errorLine()) {
    QVBoxLayout* column = SheetLook::sheetColumn(
        *this, {"changePasswordSheet", "Change Password", 340, 12, TextRole::headline});

    auto* asking = new QVBoxLayout(asking_);
    asking->setContentsMargins(0, 0, 0, 0);
    asking->setSpacing(12);
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // order here is the order on screen.
    for (QWidget* field :
         {static_cast<QWidget*>(current_), static_cast<QWidget*>(replacement_),
          static_cast<QWidget*>(confirm_), static_cast<QWidget*>(code_), static_cast<QWidget*>(error_)}) {
        asking->addWidget(field);
    }
    SheetLook::ButtonRow buttons =
        SheetLook::buttonRow(*this, QStringLiteral("Change Password"), "changePassword");
    // Both pointers must be set before the first refresh at the end of the constructor, which
    // dereferences them.
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    asking->addLayout(buttons.row);
    column->addWidget(asking_);

    auto* done = new QVBoxLayout(changed_);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(12);
    done->addWidget(SheetLook::wrappingLabel("Your password has been changed.", TextRole::body));
    SheetLook::addDoneRow(*this, *done);
    column->addWidget(changed_);
    changed_->hide();

    for (QLineEdit* field : {current_, replacement_, confirm_, static_cast<QLineEdit*>(code_)}) {
        connect(field, &QLineEdit::textChanged, this, &ChangePasswordSheet::refresh);
    }
    connect(action_, &QPushButton::clicked, this, &ChangePasswordSheet::change);
    connect(&account_, &Account::twoFactorChanged, this, &ChangePasswordSheet::refresh);
    action_->setDefault(true);
    // Nothing has been typed yet, so no signal has fired; this call sets the starting state of the
    // button and the code field.
    refresh();
}

// The repeated password is left out of the rule's input, so a mismatch does not grey the button
// through this path; change tests it on the press instead.
void ChangePasswordSheet::refresh() {
    code_->setVisible(account_.needsCode());
    GreyReason::apply(*action_, *notYet_,
                      AccountRules::changePasswordNotYet({.current = typed(*current_),
                                                          .replacement = typed(*replacement_),
                                                          .code = typed(*code_),
                                                          .needsCode = account_.needsCode(),
                                                          .working = working_}));
}

void ChangePasswordSheet::change() {
    // A mismatch stops here, before the working flag is set and before anything is sent, so the
    // fields keep their texts and the member can correct them and press again.
    if (!AccountRules::passwordsMatch(typed(*replacement_), typed(*confirm_))) {
        SheetLook::showError(*error_, std::string(AccountRules::mismatchText));
        return;
    }
    // The flag goes up before refresh, which passes it to the rule; in the other order the button
    // would be judged as if no request were under way.
    working_ = true;
    refresh();
    // The sheet may be gone by the answer: Cancel does not withdraw the request.
    QPointer<ChangePasswordSheet> self(this);
    account_.changePassword(typed(*current_), typed(*replacement_), typed(*code_),
                            [self](const std::optional<std::string>& error) {
                                if (self) {
                                    self->finished(error);
                                }
                            });
}

// No error means success. The flag comes down first on either path, so that refresh after a
// refusal judges the button as idle. The refusal is shown last, with the current password field
// handed over as the one it concerns.
void ChangePasswordSheet::finished(const std::optional<std::string>& error) {
    working_ = false;
    if (error) {
        refresh();
        SheetLook::showRefusal(*error_, error, *current_);
        return;
    }
    asking_->hide();
    changed_->show();
    // The action button is now on the hidden page, so the default passes to the button on the
    // visible one. That button is looked up by its object name, which addDoneRow has to keep as
    // "done".
    action_->setDefault(false);
    changed_->findChild<QPushButton*>("done")->setDefault(true);
}

// Unlike the password sheet this has a single page, because success closes the dialog. The title
// made by sheetColumn is taken out again and set in a row beside the sign.
DeleteAccountSheet::DeleteAccountSheet(Account& account, QWidget* parent)
    : QDialog(parent), account_(account),
      understood_(new QCheckBox(QStringLiteral("I understand, delete my account"))),
      password_(SheetLook::secureField(QStringLiteral("Password"), "password")),
      code_(new SignInCodeField(QStringLiteral("Code from your authenticator"))),
      error_(SheetLook::errorLine()) {
    QVBoxLayout* column = SheetLook::sheetColumn(*this, {"deleteAccountSheet",
                                                         Sentence::of("Delete %1?", {account_.screenName()}),
                                                         380, 12, TextRole::headline});
    // The title goes red, behind a warning sign: a red that reads on the skin's surface it stands on too.
    auto* title = findChild<QLabel*>("sheetTitle");
    PaletteRules::ink(*title, [](const QPalette& palette) {
        const QColor red = Theme::destructive(palette);
        return Theme::onWindow(palette, red, red);
    });
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* sign = new QLabel;
    PaletteRules::picture(*sign, [sign](const QPalette& palette) {
        return Symbols::pixmap("exclamationmark.triangle.fill", 14, Theme::destructive(palette),
                               sign->devicePixelRatioF());
    });
    // The title leaves the column before joining the row. As addLayout appends, this must happen
    // before the warning text is added, or the title would end up beneath it.
    column->removeWidget(title);
    // The last 20 makes room for the sign, 14 wide, and the row's spacing of 6, so the title wraps
    // at 320.
    FaceSizes::hold(*title, {.fixedWidth = 380 - 40 - 20});
    titleRow->addWidget(sign, 0, Qt::AlignTop);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    column->addWidget(SheetLook::wrappingLabel(
        "This can't be undone. Your profile, buddy list, and waiting messages are deleted, and you "
        "disappear from everyone's buddy lists. Your Vel # is retired for good, and nobody else can take "
        "your screen name for 90 days.",
        TextRole::body));
    understood_->setObjectName("understood");
    column->addWidget(understood_);
    column->addWidget(password_);
    column->addWidget(code_);
    column->addWidget(error_);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Delete Account"),
                                                        "deleteAccount", SheetLook::ActionRole::destructive);
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);

    connect(understood_, &QCheckBox::toggled, this, &DeleteAccountSheet::refresh);
    connect(password_, &QLineEdit::textChanged, this, &DeleteAccountSheet::refresh);
    connect(code_, &QLineEdit::textChanged, this, &DeleteAccountSheet::refresh);
    connect(action_, &QPushButton::clicked, this, &DeleteAccountSheet::remove);
    connect(&account_, &Account::twoFactorChanged, this, &DeleteAccountSheet::refresh);
    refresh();
}

// The tick, the password and the code are weighed together with the working flag, so unticking the
// box after typing is judged afresh too.
void DeleteAccountSheet::refresh() {
    code_->setVisible(account_.needsCode());
    GreyReason::apply(*action_, *notYet_,
                      AccountRules::deleteNotYet({.understood = understood_->isChecked(),
                                                  .password = typed(*password_),
                                                  .code = typed(*code_),
                                                  .needsCode = account_.needsCode(),
                                                  .working = working_}));
}

// The greying comes before the request, as in the password sheet, so the button reflects the
// pending request while the answer is awaited.
void DeleteAccountSheet::remove() {
    working_ = true;
    refresh();
    QPointer<DeleteAccountSheet> self(this);
    // The dialog can be closed and deleted before the answer comes, so the callback holds a
    // guarded pointer and returns if it has gone null.
    account_.deleteAccount(typed(*password_), typed(*code_), [self](const std::optional<std::string>& error) {
        if (!self) {
            return;
        }
        self->working_ = false;
        if (error) {
            self->refresh();
            SheetLook::showRefusal(*self->error_, error, *self->password_);
            return;
        }
        // Accepting closes the dialog, and presentSheet marks its sheets for deletion on close, so
        // this stays the last use of self.
        self->accept();
    });
}

} // namespace velmorin
