/*
 * Turns sign-in codes on and off and lists the remembered devices. TwoFactorSection rebuilds its
 * rows from the account's state whenever twoFactorChanged comes, and opens one of the two sheets
 * from its button. The turn-on sheet keeps one step widget in its column and replaces it as the
 * password and then the code are accepted. Both sheets set working_ before a request and clear it
 * first thing in the answer, which does nothing if the sheet has been deleted by then. The sheets
 * never touch the section: it learns of a change from the account.
 */
#include "app/account/two_factor_views.hpp"

#include "app/account/account_rules.hpp"
#include "app/account/password_form.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/pictures/qr_code_view.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/models/account.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
namespace {

// The width of the turn-on sheet. showStep() holds each step at 40 less, 380, and keyStep()
// measures against the same 380, so the two have to change together or its layout choices no
// longer fit the room there is.
constexpr int turnOnWidth = 420;
const QString codeLabel = QStringLiteral("Code from your authenticator");

// How tall a column is at a width, its wrapping texts wrapped.
int heightAt(QLayout& layout, int width) {
    // A layout with nothing that wraps answers -1 to heightForWidth(), which would spoil the sums
    // in keyStep(), so its size hint stands in.
    return layout.hasHeightForWidth() ? layout.heightForWidth(width) : layout.sizeHint().height();
}

// The words on two lines as even as a break at a space makes them; as they are without a space.
QString evenLines(const QString& words, const QFontMetrics& metrics) {
    // Tries a break at each space and keeps the one whose longer line is shortest. With letters of
    // equal width, "Open in Password App" starts at 20; breaking after "Open" gives 15, after "in"
    // 12, after "Password" 16, so it becomes "Open in" over "Password App".
    QString best = words;
    int widest = metrics.horizontalAdvance(words);
    for (qsizetype at = words.indexOf(u' '); at != -1; at = words.indexOf(u' ', at + 1)) {
        const int wider =
            std::max(metrics.horizontalAdvance(words.left(at)), metrics.horizontalAdvance(words.mid(at + 1)));
        // Strictly less, so of two equally good breaks the first one stays.
        if (wider < widest) {
            widest = wider;
            best = words.left(at) + u'\n' + words.mid(at + 1);
        }
    }
    return best;
}

} // namespace

// TwoFactorSection passes no `preview`. A setup passed here fills setup_ before the first step is
// chosen, as start() does later with the server's answer.
TurnOnTwoFactorSheet::TurnOnTwoFactorSheet(Account& account, std::optional<TwoFactorSetup> preview,
                                           QWidget* parent)
    : QDialog(parent), account_(account), setup_(std::move(preview)) {
    column_ = SheetLook::sheetColumn(
        *this, {"turnOnTwoFactorSheet", "Turn On Sign-In Codes", turnOnWidth, 12, TextRole::headline});
    showStep(static_cast<int>(AccountRules::turnOnStep(done_, setup_.has_value())));
}

// `step` is a TurnOnStep as an int and has to be one of the three, since the switch has no default
// to build another. The key step also needs setup_ filled beforehand.
void TurnOnTwoFactorSheet::showStep(int step) {
    // Taken out of the column and hidden at once, so two steps never show together. deleteLater()
    // lets a signal from the old step's own widgets finish before they go.
    if (step_ != nullptr) {
        column_->removeWidget(step_);
        step_->hide();
        step_->deleteLater();
    }
    // refresh() tells the steps apart by which of these is set, and each step sets its own field
    // at most. Left alone, they would point into the step that is about to be deleted.
    password_ = nullptr;
    code_ = nullptr;
    switch (static_cast<AccountRules::TurnOnStep>(step)) {
    case AccountRules::TurnOnStep::password:
        step_ = passwordStep();
        break;
    case AccountRules::TurnOnStep::key:
        step_ = keyStep();
        break;
    case AccountRules::TurnOnStep::confirmed:
        step_ = confirmedStep();
        break;
    }
    FaceSizes::hold(*step_, {.fixedWidth = turnOnWidth - 40});
    column_->addWidget(step_);
    if (action_ != nullptr) {
        // Made default only now that it is in the dialog.
        action_->setDefault(true);
    }
    // The new step's button and error line know nothing yet of the empty field, working_ or the
    // error; this brings them in line before the member types.
    refresh();
}

QWidget* TurnOnTwoFactorSheet::passwordStep() {
    auto* step = new QWidget(this);
    step->setObjectName("passwordStep");
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(SheetLook::wrappingLabel("Enter your password to start."));
    password_ = SheetLook::secureField(QStringLiteral("Password"), "password");
    column->addWidget(password_);
    // error_, action_ and notYet_ are pointed at this step's own widgets, so refresh() works the
    // same way in whichever step is on show.
    error_ = SheetLook::errorLine();
    column->addWidget(error_);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Continue"), "continue");
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);
    connect(password_, &QLineEdit::textChanged, this, &TurnOnTwoFactorSheet::refresh);
    connect(action_, &QPushButton::clicked, this, &TurnOnTwoFactorSheet::start);
    return step;
}

// Builds the step by measuring before anything is on screen. It settles in turn whether the key
// fits beside the QR code, whether the link fits there on one line or two, and whether the code's
// entry still fits under them. Each answer uses the room left by the one before, so the order
// matters. setup_ has to hold a value, as it is read unchecked.
QWidget* TurnOnTwoFactorSheet::keyStep() {
    auto* step = new QWidget(this);
    step->setObjectName("keyStep");
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        SheetLook::wrappingLabel("Add Velmorin to your password manager or authenticator app: scan the code, "
                                 "open the link, or type the key."));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* code = new QRCodeView(setup_->link, 5);
    code->setObjectName("setupCode");
    code->setAccessibleName(QStringLiteral("QR code for the setup key"));
    if (code->hasCode()) {
        // The code keeps its whole size, so a scanner sees every module and the quiet zone.
        code->setFixedSize(code->sizeHint());
        row->addWidget(code, 0, Qt::AlignTop);
    } else {
        // The view has no parent yet, so nothing else would delete it. The null pointer then makes
        // the choices below put the key and the entry under one another, at full width.
        delete code;
        code = nullptr;
    }
    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    QLabel* caption = SheetLook::wrappingLabel("Setup key", TextRole::caption);
    caption->setForegroundRole(QPalette::PlaceholderText);
    side->addWidget(caption);
    // The label draws spacedSecret(), while Copy Key below offers setup_->secret itself.
    auto* key = new WrappingLabel(qs(setup_->spacedSecret()));
    key->setObjectName("setupKey");
    key->setFont(TextStyles::monospaced(12));
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(key);
    auto* copy = new QPushButton(copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy Key"));
    copy->setObjectName("copyKey");
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this, copy] {
        // The key is a credential: clipboard managers are told not to keep it, and it goes again.
        SecretClipboard::shared().offer(qs(setup_->secret));
        copied_ = true;
        copy->setText(QStringLiteral("Copied"));
    });
    side->addWidget(copy, 0, Qt::AlignLeft);
    // Beside the code of a very long link there is no room even for the key's button: the key goes
    // under the code.
    int besideCode = FaceSizes::width(*this, turnOnWidth - 40);
    // With 380 to share, a code 200 wide and the gap of 14 leave 166, enough for a button 90 wide;
    // a code 300 wide leaves 66, and the key goes under it. code->width() is already right here,
    // because setFixedSize() resized the view at once.
    const bool sideBeside =
        code != nullptr && besideCode - code->width() - row->spacing() >= copy->sizeHint().width();
    if (sideBeside) {
        // From here besideCode is the width of the column beside the code, 166 in that example.
        // Otherwise it stays at the full width, and the link and the entry are measured against
        // that.
        besideCode -= code->width() + row->spacing();
    }
    QPushButton* link = nullptr;
    bool linkBelow = false;
    if (AccountRules::opensSetupLink(setup_->link)) {
        auto* open = new QPushButton(QStringLiteral("Open in Password App"));
        open->setObjectName("openSetupLink");
        open->setAutoDefault(false);
        open->setFlat(true);
        // A link to another app, drawn as one: its words in the link colour, underlined, the hand over it.
        PaletteRules::linkText(*open);
        // Measured below in the font it is drawn in, a skin's larger face too: it has no window yet
        // to take that font from.
        TextStyles::give(*open, TextRole::body);
        open->setToolTip(QStringLiteral("Opens the setup link in the app that handles it"));
        connect(open, &QPushButton::clicked, this, [this] {
            if (ClientPlatform* platform = Platform::current()) {
                // In strict mode a malformed link gives an invalid QUrl and is not quietly
                // corrected. Without a platform the click does nothing.
                platform->open(QUrl(qs(setup_->link), QUrl::StrictMode));
            }
        });
        // Beside the code it takes two lines where one is too wide; beside a long link's larger code
        // there is no room even for those, and it goes under the code.
        if (open->sizeHint().width() > besideCode) {
            open->setText(evenLines(open->text(), open->fontMetrics()));
        }
        // Measured again because setText() may have changed the size hint. If even two lines are
        // too wide, the link waits in `link` until the rows above it are placed.
        linkBelow = open->sizeHint().width() > besideCode;
        if (linkBelow) {
            // Under the row it has the full width, so the break made above is undone.
            open->setText(QStringLiteral("Open in Password App"));
        } else {
            side->addWidget(open, 0, Qt::AlignLeft);
        }
        link = open;
    }
    // The code's entry: beside the code, where the room under the key is enough for it, so the sheet
    // is no taller than the code needs; under the row otherwise.
    auto* entry = new QWidget;
    auto* entryColumn = new QVBoxLayout(entry);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    entryColumn->setSpacing(12);
    entryColumn->addWidget(SheetLook::wrappingLabel("Then enter the code it shows:"));
    code_ = new SignInCodeField(codeLabel);
    entryColumn->addWidget(code_);
    // The room the entry would take in the side column: the column's spacing of 8, the extra 4
    // added below and the entry's own height. An entry 60 tall needs 72.
    const int entryExtent = side->spacing() + 4 + heightAt(*entryColumn, besideCode);
    // Under a code 200 tall, a side column of 120 takes that entry (192), and one of 130 does not
    // (202). The side is measured before the entry joins it, or the entry would count twice.
    // sideBeside is tested first because it is false when `code` is null.
    const bool entryBeside = sideBeside && heightAt(*side, besideCode) + entryExtent <= code->height();
    if (entryBeside) {
        side->addSpacing(4);
        side->addWidget(entry);
    }
    if (sideBeside) {
        // Takes up the height left beside a taller code, so the key and its buttons stay together
        // at the top.
        side->addStretch(1);
        row->addLayout(side, 1);
        column->addLayout(row);
    } else {
        column->addLayout(row);
        column->addLayout(side);
    }
    // Placed before the entry, so the sheet still reads code, key, link and then the field to type
    // in.
    if (link != nullptr && linkBelow) {
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    if (!entryBeside) {
        column->addSpacing(4);
        column->addWidget(entry);
    }
    error_ = SheetLook::errorLine();
    column->addWidget(error_);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Turn On"), "turnOn");
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);
    connect(code_, &QLineEdit::textChanged, this, &TurnOnTwoFactorSheet::refresh);
    connect(action_, &QPushButton::clicked, this, &TurnOnTwoFactorSheet::confirm);
    return step;
}

QWidget* TurnOnTwoFactorSheet::confirmedStep() {
    auto* step = new QWidget(this);
    step->setObjectName("confirmedStep");
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* label = new QHBoxLayout;
    auto* shield = new QLabel;
    PaletteRules::symbol(*shield, "checkmark.shield.fill", 16, QPalette::WindowText);
    label->addWidget(shield);
    label->addWidget(SheetLook::wrappingLabel("Sign-in codes are on."), 1);
    column->addLayout(label);
    column->addWidget(SheetLook::wrappingLabel(
        "This computer is remembered. Your other devices ask for a code the next time "
        "they sign on."));
    // Done takes over action_, so showStep() makes it the default button as it does in the other
    // steps.
    action_ = SheetLook::addDoneRow(*this, *column);
    // This step has no error line, and the key step's is about to be deleted; null makes refresh()
    // pass over it. With password_ and code_ null too, refresh() leaves Done alone.
    error_ = nullptr;
    return step;
}

void TurnOnTwoFactorSheet::refresh() {
    // `error` is kept in the sheet and shown again on each call, so a refusal stays in view while
    // the member types and goes when the next request starts.
    if (error_ != nullptr) {
        SheetLook::showError(*error_, error);
    }
    if (password_ != nullptr) {
        GreyReason::apply(
            *action_, *notYet_,
            AccountRules::withPasswordNotYet(password_->text().toStdString(), {}, false, working_));
    } else if (code_ != nullptr) {
        GreyReason::apply(*action_, *notYet_,
                          AccountRules::turnOnNotYet(code_->text().toStdString(), working_));
    }
}

// Asks for a setup with the password. A refusal leaves the password step as it is for another try,
// while a setup moves on to the key step.
void TurnOnTwoFactorSheet::start() {
    working_ = true;
    error.reset();
    refresh();
    QPointer<TurnOnTwoFactorSheet> self(this);
    account_.startTwoFactor(password_->text().toStdString(), [self](const Answer<TwoFactorSetup>& answer) {
        if (!self) {
            return;
        }
        // Cleared before either way on, since refresh() and the next step's first refresh() both
        // read it.
        self->working_ = false;
        if (const std::string* refusal = refusalOf(answer)) {
            self->error = *refusal;
            self->refresh();
            return;
        }
        // Stored before the step changes, because keyStep() draws the link and the key from it.
        self->setup_ = std::get<TwoFactorSetup>(answer);
        self->showStep(static_cast<int>(AccountRules::TurnOnStep::key));
    });
}

// Sends the typed code to finish turning on. A refusal keeps the key step with the same setup, so
// the member can enter another code without starting over.
void TurnOnTwoFactorSheet::confirm() {
    working_ = true;
    error.reset();
    refresh();
    QPointer<TurnOnTwoFactorSheet> self(this);
    account_.confirmTwoFactor(code_->text().toStdString(), [self](const std::optional<std::string>& refusal) {
        if (!self) {
            return;
        }
        self->working_ = false;
        if (refusal) {
            self->error = refusal;
            self->refresh();
            return;
        }
        self->done_ = true;
        self->showStep(static_cast<int>(AccountRules::TurnOnStep::confirmed));
    });
}

// The fields and the error line are made without a parent and get one when the column takes them.
// Unlike the turn-on sheet, this one asks for the password and the code together, and both fields
// drive the button's state.
TurnOffTwoFactorSheet::TurnOffTwoFactorSheet(Account& account, QWidget* parent)
    : QDialog(parent), account_(account),
      password_(SheetLook::secureField(QStringLiteral("Password"), "password")),
      code_(new SignInCodeField(codeLabel)), error_(SheetLook::errorLine()) {
    QVBoxLayout* column = SheetLook::sheetColumn(
        *this, {"turnOffTwoFactorSheet", "Turn Off Sign-In Codes", 380, 12, TextRole::headline});
    column->addWidget(SheetLook::wrappingLabel(
        "Your password alone will sign on again, and every remembered device is forgotten."));
    column->addWidget(password_);
    column->addWidget(code_);
    column->addWidget(error_);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Turn Off"), "turnOff",
                                                        SheetLook::ActionRole::destructive);
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);
    connect(password_, &QLineEdit::textChanged, this, &TurnOffTwoFactorSheet::refresh);
    connect(code_, &QLineEdit::textChanged, this, &TurnOffTwoFactorSheet::refresh);
    connect(action_, &QPushButton::clicked, this, &TurnOffTwoFactorSheet::turnOff);
    refresh();
}

void TurnOffTwoFactorSheet::refresh() {
    GreyReason::apply(
        *action_, *notYet_,
        AccountRules::turnOffNotYet(password_->text().toStdString(), code_->text().toStdString(), working_));
}

void TurnOffTwoFactorSheet::turnOff() {
    working_ = true;
    // The last refusal goes before the new request, so it is not taken for the new answer.
    SheetLook::showError(*error_, std::nullopt);
    refresh();
    QPointer<TurnOffTwoFactorSheet> self(this);
    account_.turnOffTwoFactor(password_->text().toStdString(), code_->text().toStdString(),
                              [self](const std::optional<std::string>& refusal) {
                                  if (!self) {
                                      return;
                                  }
                                  self->working_ = false;
                                  if (refusal) {
                                      // The sheet leaves its working state first, and then
                                      // showRefusal() gets the refusal and the password field.
                                      self->refresh();
                                      SheetLook::showRefusal(*self->error_, refusal, *self->password_);
                                      return;
                                  }
                                  self->accept();
                              });
}

TwoFactorSection::TwoFactorSection(Account& account, QWidget* parent)
    : QGroupBox(QStringLiteral("Sign-In Codes"), parent), account_(account), rows_(new QVBoxLayout(this)) {
    setObjectName("Sign-In Codes");
    connect(&account_, &Account::twoFactorChanged, this, &TwoFactorSection::showState);
    // The signal tells only of later changes, so what the account already holds is drawn now.
    showState();
}

void TwoFactorSection::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // Asks the account again each time the section is shown; until twoFactorChanged comes, the
    // rows stay as they were.
    account_.loadTwoFactor();
}

void TwoFactorSection::showState() {
    // The rows are rebuilt whole each time, so no widget made here may be kept beyond the next
    // change.
    SheetLook::clear(*rows_);
    const std::optional<TwoFactorInfo>& state = account_.twoFactor();
    auto caption = [this](SheetLook::OwnWords words) {
        QLabel* line = SheetLook::wrappingLabel(words, TextRole::caption);
        line->setObjectName("twoFactorState");
        rows_->addWidget(line);
        return line;
    };
    // No value means the state is not known yet, which is different from off: neither button is
    // offered until it is.
    if (!state) {
        caption("Loading…")->setForegroundRole(QPalette::PlaceholderText);
        return;
    }
    auto* button = new QPushButton(state->on ? QStringLiteral("Turn Off Sign-In Codes…")
                                             : QStringLiteral("Turn On Sign-In Codes…"));
    button->setObjectName(state->on ? "turnOffCodes" : "turnOnCodes");
    if (!state->on) {
        caption("Off: your password is all it takes to sign on.");
        // With no setup passed, the sheet has to get one from the server, using the password.
        connect(button, &QPushButton::clicked, this,
                [this] { present(new TurnOnTwoFactorSheet(account_, std::nullopt, window())); });
        rows_->addWidget(button, 0, Qt::AlignLeft);
        return;
    }
    caption("On: signing on from a new device needs a code from your authenticator or password manager.");
    // Each Forget button copies its device's id, because `device` is only a reference into the
    // account's state and that may be replaced before the click.
    for (const RememberedDevice& device : state->devices) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("device:") + qs(device.id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        // The name comes from outside the app, so it goes through outsideLabel() as a single line,
        // after deviceName() has worked in whether this is the current device.
        QLabel* name = SheetLook::outsideLabel(
            qs(AccountRules::deviceName(OutsideText::bytes(device.name), device.current)),
            OutsideText::Shape::line);
        name->setObjectName("deviceName");
        lines->addWidget(name);
        QLabel* last = SheetLook::outsideLabel(qs(AccountRules::lastSignedOn(device.lastUsed)),
                                               OutsideText::Shape::line, TextRole::caption);
        last->setForegroundRole(QPalette::PlaceholderText);
        lines->addWidget(last);
        line->addLayout(lines, 1);
        auto* forget = new QPushButton(QStringLiteral("Forget"));
        forget->setObjectName("forget");
        forget->setToolTip(QStringLiteral("It asks for a code next time it signs on"));
        // The row goes only when the server's next state leaves it out.
        connect(forget, &QPushButton::clicked, this, [this, id = device.id] { account_.forgetDevice(id); });
        line->addWidget(forget);
        rows_->addWidget(row);
    }
    // Connected and added after the loop, so the button that turns codes off stands under the last
    // device.
    connect(button, &QPushButton::clicked, this,
            [this] { present(new TurnOffTwoFactorSheet(account_, window())); });
    rows_->addWidget(button, 0, Qt::AlignLeft);
}

// Both sheets are opened through the one sheet_, with the window as their parent, so a rebuild of
// the rows does not take an open sheet with it.
void TwoFactorSection::present(QDialog* sheet) {
    presentSheet(sheet_, sheet);
}

} // namespace velmorin
