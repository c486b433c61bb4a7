/*
 * Lets the member make, see and turn off a classic password. The section rebuilds its rows from
 * the account's record whenever that record changes, and its button opens the sheet. The sheet
 * passes the form's password and code to the account, whose callback brings back only an error;
 * the new password itself comes with classicPasswordChanged. taken() then lifts it out of the
 * session's record, and showPassword() puts a page showing it in place of the form.
 */
#include "app/account/classic_password_views.hpp"

#include "app/account/recovery_views.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "build_info.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// The app's sentences here name the server's own name for itself: shown as outside text, cut.
QLabel* passwordText(const Sentence& words, TextRole role = TextRole::body) {
    return SheetLook::sentenceLabel(words, role);
}

// False both when no record has come yet and when the record says none was made, so callers treat
// the two alike.
bool hasMade(const std::optional<ClassicPasswordInfo>& info) {
    return info && info->made;
}

// The password with its first eight characters marked the way ICQ clients take them.
QString markedFirstEight(const std::string& password) {
    // Both parts are escaped because the result is shown as rich text, where a "<" in the password
    // would read as markup. The two-argument arg() fills both places in one pass, so a "%2" inside
    // the password stays as typed. With marked at 8, a 12-character password gives 8 characters in
    // the span and 4 after it; a password no longer than marked leaves the second part empty.
    const QString whole = qs(password);
    const int marked = AccountRules::markedLength(password);
    return QStringLiteral("<span style=\"background-color:#ffcc33; color:#1c1c21;\">%1</span>%2")
        .arg(whole.left(marked).toHtmlEscaped(), whole.mid(marked).toHtmlEscaped());
}

} // namespace

AccountRules::ClassicPlace classicPlace(const Account& account, const ConnectionStatus& connection) {
    return {.host = connection.serverHost(),
            .screenName = account.screenName(),
            .msnDomain = std::string(build_info::msnDomain)};
}

// The sentence above the form is picked once, from the record as it stands when the sheet opens.
// form_ is set up before working_ and shown_ have their values, so the refresh lambda given to it
// may run only after construction.
NewClassicPasswordSheet::NewClassicPasswordSheet(Account& account, const ConnectionStatus& connection,
                                                 QWidget* parent)
    : QDialog(parent), account_(account), connection_(connection),
      form_(PasswordForm::make(
          *this, account_, 380, "Classic Password",
          hasMade(account_.classicPassword())
              ? SheetLook::OwnWords("A new classic password replaces the old one, and classic clients using "
                                    "it are signed off.")
              : SheetLook::OwnWords("Enter your Velmorin password to make a classic password."),
          QStringLiteral("Make One"), "makeOne", [this] { refresh(); })) {
    setObjectName("newClassicPasswordSheet");
    connect(form_.action, &QPushButton::clicked, this, &NewClassicPasswordSheet::make);
    connect(&account_, &Account::classicPasswordChanged, this, &NewClassicPasswordSheet::taken);
    refresh();
}

void NewClassicPasswordSheet::refresh() {
    form_.refresh(account_, working_);
}

void NewClassicPasswordSheet::make() {
    // Set before refresh(), which hands the flag to the form, so the form shows the request as
    // under way.
    working_ = true;
    refresh();
    // The answer may come after the sheet is closed and deleted; the guarded pointer then reads
    // null and the callback does nothing.
    QPointer<NewClassicPasswordSheet> self(this);
    account_.makeClassicPassword(form_.password->text().toStdString(), form_.code->text().toStdString(),
                                 [self](const std::optional<Sentence>& error) {
                                     if (self) {
                                         self->working_ = false;
                                         SheetLook::showError(*self->form_.error, error);
                                         self->refresh();
                                     }
                                 });
}

// Runs on each change of the record, but goes on only for one that carries a password, with no
// request outstanding and none shown yet. A record without a password, such as the one put back
// below, stops at the check.
void NewClassicPasswordSheet::taken() {
    const std::optional<ClassicPasswordInfo>& info = account_.classicPassword();
    if (shown_ || working_ || !info || !info->password) {
        return;
    }
    // Copied out first: info refers to the account's own record, which the call below replaces.
    const std::string password = *info->password;
    // The session keeps no copy: the record stays, without the password.
    ClassicPasswordInfo kept = *info;
    kept.password.reset();
    account_.setClassicPassword(kept);
    showPassword(password);
}

void NewClassicPasswordSheet::showPassword(const std::string& password) {
    // From here on taken() ignores further changes, so this page keeps the password it was opened
    // with.
    shown_ = true;
    // The page is built whole without a parent and handed to the form at the end, which puts it in
    // place of the fields.
    auto* showing = new QWidget;
    showing->setObjectName("showing");
    auto* column = new QVBoxLayout(showing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    auto* computer = new QLabel;
    PaletteRules::symbol(*computer, "desktopcomputer", 16, QPalette::WindowText);
    title->addWidget(computer);
    title->addWidget(SheetLook::wrappingLabel("Your classic password", TextRole::headline), 1);
    column->addLayout(title);
    // By now the account's record no longer holds the password, so the instructions are worked out
    // from the rest of it.
    QLabel* instructions = passwordText(AccountRules::classicInstructions(
        classicPlace(account_, connection_), account_.classicPassword(), account_.accountNumber()));
    instructions->setObjectName("instructions");
    column->addWidget(instructions);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName("done");
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // The whole password goes on the clipboard, not only the part ICQ uses.
    addSecretShownOnce(*column, password, markedFirstEight(password), Qt::RichText, "classicPassword",
                       "It's shown only now. It works only in classic clients, and you can make a new "
                       "one or turn it off here.",
                       done);
    form_.replaceWith(*this, showing, done);
}

ClassicPasswordSection::ClassicPasswordSection(Account& account, const ConnectionStatus& connection,
                                               QWidget* parent)
    : QGroupBox(QStringLiteral("Classic Clients"), parent), account_(account), connection_(connection),
      rows_(new QVBoxLayout(this)) {
    setObjectName("Classic Clients");
    // The signal tells only of later changes, so showState() is also called once to draw what the
    // account already knows.
    connect(&account_, &Account::classicPasswordChanged, this, &ClassicPasswordSection::showState);
    showState();
}

void ClassicPasswordSection::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // Asks again each time the section comes into view; whatever changes reaches showState()
    // through the signal, and until then the rows show the last known record.
    account_.getClassicPassword();
}

// Throws the rows away and builds them anew, so the status line, the button's wording and Turn Off
// come from the same record. With no record yet there is no Turn Off, and the button reads as for
// a first password.
void ClassicPasswordSection::showState() {
    SheetLook::clear(*rows_);
    const std::optional<ClassicPasswordInfo>& info = account_.classicPassword();
    if (auto status = AccountRules::classicStatus(classicPlace(account_, connection_), info)) {
        QLabel* line = passwordText(*status, TextRole::caption);
        line->setObjectName("classicStatus");
        rows_->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    auto* make = new QPushButton(hasMade(info) ? QStringLiteral("Make New Classic Password…")
                                               : QStringLiteral("Make Classic Password…"));
    make->setObjectName("makeClassicPassword");
    // The sheet's parent is the window, not this section's rows, so rebuilding the rows while it
    // is open leaves it alone.
    connect(make, &QPushButton::clicked, this,
            [this] { presentSheet(sheet_, new NewClassicPasswordSheet(account_, connection_, window())); });
    buttons->addWidget(make);
    if (hasMade(info)) {
        auto* off = new QPushButton(QStringLiteral("Turn Off"));
        off->setObjectName("turnOffClassic");
        connect(off, &QPushButton::clicked, this, [this] { account_.revokeClassicPassword(); });
        buttons->addWidget(off);
    }
    buttons->addStretch(1);
    // The buttons go in as one widget, not a nested layout, so rows_ holds nothing but widgets for
    // the next clear.
    auto* holder = new QWidget;
    buttons->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(buttons);
    rows_->addWidget(holder);
}

} // namespace velmorin
