/*
 * Shows a recovery code once and runs the request that makes a new one. The box, caption and Copy
 * row from addSecretShownOnce() fill RecoveryCodeView, which RecoveryCodeSheet wraps around a code
 * already in hand and NewRecoveryCodeSheet puts in its password form's place once the account
 * answers. The views report only through the function they are given, so closing a sheet and
 * telling the account are left to whoever made the view. RecoveryNudge opens the second sheet, or
 * tells the account that the member put it off.
 */
#include "app/account/recovery_views.hpp"

#include "app/account/account_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <variant>

namespace velmorin {

// `secret` is what Copy offers and `shown` what the box draws, so markup in the one never reaches
// the clipboard. `trailing` comes without a parent and gets one from the row, which needs `column`
// to belong to a widget already.
void addSecretShownOnce(QVBoxLayout& column, const std::string& secret, const QString& shown,
                        Qt::TextFormat format, const char* objectName, SheetLook::OwnWords caption,
                        QPushButton* trailing) {
    // A code is a few groups of characters; whatever the server sent wraps inside the box, cut to a
    // few lines of it, and the Copy button and a copy of the box still give it whole.
    auto* box = new WrappingLabel;
    box->setObjectName(objectName);
    QFont font = TextStyles::monospaced(20);
    font.setWeight(QFont::DemiBold);
    box->setFont(font);
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setMargin(10);
    PaletteRules::rounded(*box, 8, [](const QPalette& around) { return around.color(QPalette::Base); });
    // Rich text goes in as given, without the cut the plain branch makes, so a caller that passes
    // markup has to escape and bound the secret itself.
    if (format == Qt::RichText) {
        PlainByDefault::allowRichText(*box);
        box->setText(shown);
    } else {
        PlainByDefault::setCutText(*box, shown, OutsideText::Shape::line, OutsideText::lineBounds);
    }
    column.addWidget(box);
    QLabel* under = SheetLook::wrappingLabel(caption, TextRole::caption);
    under->setForegroundRole(QPalette::PlaceholderText);
    column.addWidget(under);
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName("copy");
    // Push buttons in a dialog are auto-default, so Return would press Copy while it has the
    // focus; with this off, Return stays with the dialog's default button.
    copy->setAutoDefault(false);
    // The lambda holds its own copy of the secret, because the caller's string may be gone by the
    // time of the click. The button is also the connection's context, so the handler goes when the
    // button does.
    QObject::connect(copy, &QPushButton::clicked, copy, [copy, secret] {
        // Clipboard managers are told not to keep it, and it goes again after a while.
        SecretClipboard::shared().offer(qs(secret));
        copy->setText(QStringLiteral("Copied"));
    });
    row->addWidget(copy);
    row->addStretch(1);
    // Off here as well: the sheet that holds the row decides about its default button once the row
    // is in the dialog.
    trailing->setAutoDefault(false);
    row->addWidget(trailing);
    column.addLayout(row);
}

RecoveryCodeView::RecoveryCodeView(const std::string& code, std::function<void()> saved, QWidget* parent)
    : QWidget(parent), saved_(new QPushButton(QStringLiteral("I've Saved It"))) {
    setObjectName("recoveryCodeView");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    auto* key = new QLabel;
    PaletteRules::symbol(*key, "key.fill", 16, QPalette::WindowText);
    title->addWidget(key);
    title->addWidget(SheetLook::wrappingLabel("Save your recovery code", TextRole::headline), 1);
    column->addLayout(title);
    column->addWidget(SheetLook::wrappingLabel(
        "If you ever forget your password, this code gets you back in at Forgot your "
        "password? on the sign-on screen. Keep it in a password manager, or write it "
        "down. It's shown only now."));
    saved_->setObjectName("saved");
    // The function must not be empty, since calling an empty std::function throws. The view itself
    // neither closes nor hides on the click.
    connect(saved_, &QPushButton::clicked, this, [saved = std::move(saved)] { saved(); });
    addSecretShownOnce(*column, code, qs(code), Qt::PlainText, "recoveryCode",
                       "Each code works once, and you get a new one when you use it.", saved_);
}

RecoveryCodeSheet::RecoveryCodeSheet(const std::string& code, QWidget* parent) : QDialog(parent) {
    setObjectName("recoveryCodeSheet");
    setWindowTitle(QStringLiteral("Recovery Code"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new RecoveryCodeView(code, [this] { accept(); });
    // 340 between two margins of 20 comes to 380, the width NewRecoveryCodeSheet takes when it
    // shows the same view.
    FaceSizes::hold(*view, {.fixedWidth = 340});
    column->addWidget(view);
    view->savedButton()->setDefault(true);
}

NewRecoveryCodeSheet::NewRecoveryCodeSheet(Account& account, QWidget* parent)
    : QDialog(parent), account_(account),
      form_(PasswordForm::make(*this, account, 360, "New Recovery Code",
                               "A recovery code gets you back in if you forget your password. Making a "
                               "new one replaces the old one.",
                               QStringLiteral("Make a Code"), "makeCode", [this] { refresh(); })) {
    setObjectName("newRecoveryCodeSheet");
    connect(form_.action, &QPushButton::clicked, this, &NewRecoveryCodeSheet::make);
    refresh();
}

// Hands working_ to the form, so a change of working_ needs a call here to show. Success is the
// exception, as the form is replaced then.
void NewRecoveryCodeSheet::refresh() {
    form_.refresh(account_, working_);
}

void NewRecoveryCodeSheet::make() {
    working_ = true;
    refresh();
    // The answer may come after the sheet was closed and deleted; the QPointer is null by then and
    // the callback stops before it touches a member.
    QPointer<NewRecoveryCodeSheet> self(this);
    account_.makeRecoveryCode(form_.password->text().toStdString(), form_.code->text().toStdString(),
                              [self](const std::variant<std::string, Account::RecoveryProblem>& answer) {
                                  if (!self) {
                                      return;
                                  }
                                  self->working_ = false;
                                  if (const auto* problem = std::get_if<Account::RecoveryProblem>(&answer)) {
                                      SheetLook::showError(*self->form_.error, problem->text);
                                      // The form stays, and nothing here empties its fields, so
                                      // the member can correct them and try again.
                                      self->refresh();
                                      return;
                                  }
                                  // The code shows here once; it never passes through the session.
                                  FaceSizes::hold(*self, {.fixedWidth = 380});
                                  // The variant holds either a problem or the code, and the
                                  // problem returned above, so std::get finds the string here.
                                  auto* view = new RecoveryCodeView(std::get<std::string>(answer), [self] {
                                      if (self) {
                                          // In this sheet only the saved button clears the need.
                                          // Closing it another way while the code shows leaves the
                                          // account's flag as it was.
                                          self->account_.setRecoveryNeeded(false);
                                          self->accept();
                                      }
                                  });
                                  self->form_.replaceWith(*self, view, view->savedButton());
                              });
}

RecoveryNudge::RecoveryNudge(Account& account, QWidget* parent) : QWidget(parent), account_(account) {
    setObjectName("recoveryNudge");
    // Orange at 10 % over the window's colour of the moment.
    PaletteRules::ground(*this, [](const QPalette& around) {
        return PaletteRules::tinted(around, QColor(0xff, 0x95, 0x00), 0.1);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* key = new QLabel;
    PaletteRules::picture(*key, [key](const QPalette& palette) {
        return Symbols::pixmap("key.fill", 12, Theme::orange(palette), key->devicePixelRatioF());
    });
    // Held at the top, the key stays level with the first line when the text beside it wraps; the
    // buttons are aligned the same way.
    row->addWidget(key, 0, Qt::AlignTop);
    row->addWidget(
        SheetLook::wrappingLabel("Save a recovery code, so you can get back in if you forget your password.",
                                 TextRole::caption),
        1, Qt::AlignTop);
    row->addSpacing(4);
    auto* make = new QPushButton(QStringLiteral("Make One"));
    make->setObjectName("makeOne");
    TextStyles::give(*make, TextRole::caption);
    row->addWidget(make, 0, Qt::AlignTop);
    auto* later = new QToolButton;
    later->setObjectName("notNow");
    later->setAutoRaise(true);
    later->setToolTip(QStringLiteral("Not now"));
    later->setAccessibleName(QStringLiteral("Not now"));
    later->setIcon(Symbols::icon("xmark", QPalette::WindowText));
    later->setIconSize(QSize(12, 12));
    row->addWidget(later, 0, Qt::AlignTop);
    // The sheet's parent is the window and not the nudge, so it stays open if the nudge is deleted
    // meanwhile. window() is asked at the click, when the nudge has been placed in its window.
    connect(make, &QPushButton::clicked, this,
            [this] { presentSheet(sheet_, new NewRecoveryCodeSheet(account_, window())); });
    // This only tells the account; nothing here hides the nudge.
    connect(later, &QToolButton::clicked, this, [this] { account_.dismissRecoveryNudge(); });
}

} // namespace velmorin
