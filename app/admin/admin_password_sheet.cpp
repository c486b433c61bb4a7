/*
 * Asks for the operator's password before a runner's pending action is sent. `attachPasswordSheet`
 * listens for pendingChanged and keeps at most one sheet open for each attachment, in a slot its
 * handlers share. A sheet ends in one of three ways: confirmed, cancelled, or withdrawn because
 * the pending action went away or changed its identity. `settled_` tells them apart and must be
 * set before the dialog closes, since `done` takes an unsettled close for a cancel.
 */
#include "app/admin/admin_password_sheet.hpp"

#include "app/admin/admin_password_rules.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

// The action is read only during construction, for the identity, the sentence and the button's
// title; the sheet keeps no reference to it.
AdminPasswordSheet::AdminPasswordSheet(const AdminAction& action,
                                       std::function<void(const std::string& password)> confirm,
                                       std::function<void()> cancel, QWidget* parent)
    : QDialog(parent), id_(AdminPasswordRules::sheetID(action)), confirm_(std::move(confirm)),
      cancel_(std::move(cancel)) {
    setObjectName("adminPasswordSheet");
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Confirm with your password"));
    FaceSizes::hold(*this, {.fixedWidth = fixedWidth});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout;
    auto* lock = new QLabel;
    PaletteRules::symbol(*lock, "lock.shield", 18, QPalette::WindowText);
    heading->addWidget(lock);
    auto* title = new QLabel(QStringLiteral("Confirm with your password"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    auto* summary = new QLabel;
    summary->setObjectName("summary");
    summary->setTextFormat(Qt::PlainText);
    PlainByDefault::setMixedText(*summary, AdminPasswordRules::summary(action));
    summary->setWordWrap(true);
    column->addWidget(summary);

    field_ = new QLineEdit;
    field_->setObjectName("password");
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(QStringLiteral("Your own password"));
    column->addWidget(field_);

    auto* buttons = new QHBoxLayout;
    notYet_ = GreyReason::line();
    notYet_->setObjectName("notYet");
    buttons->addWidget(notYet_, 10);
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName("cancel");
    // Push buttons in a dialog are auto-default, so Return with the focus on Cancel would press
    // it; switched off, Return stays with the confirm button.
    cancelButton->setAutoDefault(false);
    buttons->addWidget(cancelButton);
    confirmButton_ = new QPushButton(qs(AdminPasswordRules::confirmTitle(action)));
    confirmButton_->setObjectName("confirm");
    confirmButton_->setDefault(true);
    buttons->addWidget(confirmButton_);
    column->addLayout(buttons);

    const auto refresh = [this] {
        GreyReason::apply(*confirmButton_, *notYet_,
                          AdminPasswordRules::canConfirm(field_->text().toStdString())
                              ? std::nullopt
                              : std::optional(AdminPasswordRules::noPasswordText));
    };
    connect(field_, &QLineEdit::textChanged, this, refresh);
    // The empty field has sent no textChanged yet, so this first call puts the reason in place
    // before the sheet shows.
    refresh();
    // Return in the field comes here too, through the default button, and does nothing while empty.
    connect(field_, &QLineEdit::returnPressed, this, &AdminPasswordSheet::confirmTyped);
    connect(confirmButton_, &QPushButton::clicked, this, &AdminPasswordSheet::confirmTyped);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

AdminPasswordSheet::~AdminPasswordSheet() = default;

void AdminPasswordSheet::confirmTyped() {
    const std::string password = field_->text().toStdString();
    // One press of Return can arrive twice, from the field and through the default button; the
    // second finds the sheet settled.
    if (settled_ || !AdminPasswordRules::canConfirm(password)) {
        return;
    }
    // Set before accept(), or `done` would call `cancel_`, which clears the runner's pending
    // action and leaves `confirm_` with nothing to send.
    settled_ = true;
    field_->clear();
    accept();
    // Runs after the close, when the finished handler has emptied the slot, so a pendingChanged
    // raised from here finds no sheet to withdraw. The password was copied above because the field
    // is already cleared.
    confirm_(password);
}

void AdminPasswordSheet::withdraw() {
    settled_ = true;
    reject();
}

void AdminPasswordSheet::done(int result) {
    field_->clear();
    // Kept in a local because `cancel_` waits until QDialog::done has sent finished, while
    // `settled_` is set in between so that a second close does not cancel again.
    const bool cancelled = !settled_;
    settled_ = true;
    QDialog::done(result);
    if (cancelled && cancel_) {
        cancel_();
    }
}

// Attach before an action is set pending: one already waiting shows only at the next
// pendingChanged. The slot is shared because the handlers use it after this function returns, and
// its QPointer turns null if the sheet is destroyed with the pane.
void attachPasswordSheet(QWidget& pane, AdminRunner& runner, std::function<void()> then) {
    auto sheet = std::make_shared<QPointer<AdminPasswordSheet>>();
    QObject::connect(&runner, &AdminRunner::pendingChanged, &pane, [&pane, &runner, then, sheet] {
        const std::optional<AdminAction>& pending = runner.pending();
        AdminPasswordSheet* shown = *sheet;
        // With the same identity the open sheet stays as it is; with nothing pending it closes;
        // with another identity it closes and the code below opens a new one.
        if (shown != nullptr && (!pending || shown->id() != AdminPasswordRules::sheetID(*pending))) {
            *sheet = nullptr;
            shown->withdraw();
        }
        if (!pending || *sheet != nullptr) {
            return;
        }
        // The runner may be gone before the sheet is; the callbacks then do nothing.
        QPointer<AdminRunner> owner(&runner);
        auto* made = new AdminPasswordSheet(
            *pending,
            [owner, then](const std::string& password) {
                if (!owner || !owner->pending()) {
                    return;
                }
                // Copied before the pending action is cleared, and the password goes into this
                // copy alone.
                AdminAction confirmed = *owner->pending();
                confirmed.password = password;
                owner->setPending(std::nullopt);
                owner->run(std::move(confirmed), then);
            },
            [owner] {
                if (owner) {
                    owner->setPending(std::nullopt);
                }
            },
            &pane);
        *sheet = made;
        QObject::connect(made, &QDialog::finished, made, [made, sheet] {
            // After a withdrawal the slot no longer names this sheet, so there is nothing of its
            // own to clear.
            if (*sheet == made) {
                *sheet = nullptr;
            }
            made->deleteLater();
        });
        // Returns at once instead of waiting for an answer, which comes through the callbacks.
        made->open();
    });
}

} // namespace velmorin
