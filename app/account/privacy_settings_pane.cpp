/*
 * Shows the privacy choices, the blocked list and the account actions while signed on, and a
 * single line of text otherwise. Signals from the connection and account lead to refresh, which
 * decides what is visible, while load fills the two privacy controls from the member's own profile
 * or asks for it. Two fields carry the state between them: seen_ is the profile last taken over,
 * and loaded_ tells a member's choice from a fill by code. Changing a control calls save, whose
 * answer either updates seen_ or puts the controls back to it.
 */
#include "app/account/privacy_settings_pane.hpp"

#include "app/account/account_rules.hpp"
#include "app/account/blocked_list.hpp"
#include "app/account/classic_password_views.hpp"
#include "app/account/password_form.hpp"
#include "app/account/password_sheets.hpp"
#include "app/account/recovery_views.hpp"
#include "app/account/two_factor_views.hpp"
#include "app/appearance/theme.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr std::string_view twoFactorFooter =
    "A six-digit code from an authenticator app or password manager, as well as your password, so a stolen "
    "password "
    "isn't enough. Devices you sign on from are remembered for 90 days.";
constexpr std::string_view classicFooter = "Sign on from an old AIM, ICQ, Yahoo or MSN client, like AIM, "
                                           "ICQ, TiK or Yahoo Messenger, with a separate password. "
                                           "Classic clients don't encrypt anything, so your IMs and that "
                                           "password cross the internet readable. Your real "
                                           "password never works there.";
constexpr std::string_view privacyFooter =
    "With \u201COnly my buddies\u201D, you won't be offered to strangers in Random Chat either.";

// The header doubles as the object name, so rewording a visible header also changes the name the
// box is found by.
QGroupBox* group(QVBoxLayout& column, const QString& header) {
    auto* box = new QGroupBox(header);
    box->setObjectName(header);
    column.addWidget(box);
    return box;
}

} // namespace

// The sections are built in the order they appear. The connections come after them because refresh
// touches widgets from several sections, and the closing refresh sets the first visibility.
PrivacySettingsPane::PrivacySettingsPane(Models models, QWidget* parent)
    : QWidget(parent), models_(models), signedOff_(new QLabel(qs(AccountRules::signedOffText))),
      form_(new QWidget) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // As tall as the form wants, whatever is shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    signedOff_->setObjectName("signedOffLine");
    signedOff_->setContentsMargins(16, 12, 16, 12);
    FaceSizes::hold(*signedOff_, {.fixedWidth = SettingsForm::width});
    signedOff_->setForegroundRole(QPalette::PlaceholderText);
    // The line and the form share the layout, and refresh shows one or the other.
    outer->addWidget(signedOff_);
    outer->addWidget(form_);

    FaceSizes::hold(*form_, {.fixedWidth = SettingsForm::width});
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    buildPrivacy(*column);
    buildBlocked(*column);
    buildAccount(*column);
    // Section, footer and the 8 of space beneath sit in one wrapper, so hiding it for a server
    // without the feature removes them together. A separate addSpacing in the column would stay
    // behind as a gap.
    twoFactorBlock_ = new QWidget;
    auto* codes = new QVBoxLayout(twoFactorBlock_);
    codes->setContentsMargins(0, 0, 0, 8);
    codes->setSpacing(6);
    twoFactor_ = new TwoFactorSection(models_.account);
    codes->addWidget(twoFactor_);
    codes->addWidget(new SettingsFooter(qs(twoFactorFooter)));
    column->addWidget(twoFactorBlock_);
    classicBlock_ = new QWidget;
    auto* classic = new QVBoxLayout(classicBlock_);
    classic->setContentsMargins(0, 0, 0, 8);
    classic->setSpacing(6);
    classic_ = new ClassicPasswordSection(models_.account, models_.connection);
    classic->addWidget(classic_);
    classic->addWidget(new SettingsFooter(qs(classicFooter)));
    column->addWidget(classicBlock_);

    Account& account = models_.account;
    // Refresh brings up the form or the signed-off line first. Load then returns early unless the
    // new state is signed on, so signing off changes visibility and leaves the privacy controls
    // alone.
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, [this] {
        refresh();
        load();
    });
    connect(&models_.connection, &ConnectionStatus::serverCapabilitiesChanged, this,
            &PrivacySettingsPane::refresh);
    connect(&account, &Account::screenNameChanged, this, &PrivacySettingsPane::refresh);
    connect(&account, &Account::accountNumberChanged, this, &PrivacySettingsPane::refresh);
    // The comparison with seen_ keeps news about other members from refilling the controls, which
    // would grey them for a moment and could undo a choice still being saved.
    const auto reload = [this] {
        if (mine() != seen_) {
            load();
        }
    };
    connect(&models_.buddyList, &BuddyList::profilesChanged, this, reload);
    // The member's own profile refused or unanswered: the greyed choices say why, instead of waiting.
    connect(&models_.buddyList, &BuddyList::profileErrorsChanged, this, [this] {
        const auto& errors = models_.buddyList.profileErrors();
        const auto own = errors.find(unicode::lowercased(models_.account.screenName()));
        // An error counts just while the controls wait for their first values. Once they are
        // filled, a later profile error leaves the footer as it is.
        if (own != errors.end() && !loaded_) {
            FailureLine::show(*footer_, Sentence::said(own->second), FailureLine::Visibility::kept);
        }
    });
    // This signal names the profile that changed by its key, a lowercased screen name, so the
    // member's name is lowercased before comparing.
    connect(&models_.buddyList, &BuddyList::profileChanged, this, [this, reload](const std::string& key) {
        if (key == unicode::lowercased(models_.account.screenName())) {
            reload();
        }
    });
    refresh();
}

// The group starts out disabled and is enabled by load once real values are in place, so the
// preselected first row cannot pass for the member's own setting.
void PrivacySettingsPane::buildPrivacy(QVBoxLayout& column) {
    privacy_ = group(column, QStringLiteral("Privacy"));
    auto* rows = new QFormLayout(privacy_);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    messagesFrom_ = new QComboBox;
    messagesFrom_->setObjectName("messagesFrom");
    // The policy travels as the item's data. Load finds a row by that value and save reads it
    // back, so rows can be reordered or reworded without changing what is sent.
    messagesFrom_->addItem(QStringLiteral("Anyone"), static_cast<int>(MessagePolicy::everyone));
    messagesFrom_->addItem(QStringLiteral("Only my buddies"), static_cast<int>(MessagePolicy::buddies));
    rows->addRow(QStringLiteral("Who can send me IMs"), messagesFrom_);
    requireAuthorization_ =
        new QCheckBox(QStringLiteral("Ask me before someone adds me to their buddy list"));
    requireAuthorization_->setObjectName("requireAuthorization");
    rows->addRow(requireAuthorization_);
    footer_ = new SettingsFooter(qs(privacyFooter));
    footer_->setObjectName("privacyFooter");
    column.addWidget(footer_);
    column.addSpacing(8);
    privacy_->setEnabled(false);
    // Either control saves both values; a fill from the profile finds `loaded` false and saves nothing.
    connect(messagesFrom_, &QComboBox::currentIndexChanged, this, &PrivacySettingsPane::save);
    connect(requireAuthorization_, &QCheckBox::toggled, this, &PrivacySettingsPane::save);
}

void PrivacySettingsPane::buildBlocked(QVBoxLayout& column) {
    QGroupBox* box = group(column, QStringLiteral("Blocked"));
    auto* rows = new QVBoxLayout(box);
    rows->addWidget(new BlockedList(models_.buddyList));
    column.addSpacing(8);
}

void PrivacySettingsPane::buildAccount(QVBoxLayout& column) {
    QGroupBox* box = group(column, QStringLiteral("Account"));
    auto* rows = new QFormLayout(box);
    signedOnAs_ = new WrappingLabel;
    signedOnAs_->setObjectName("signedOnAs");
    signedOnAs_->setTextFormat(Qt::PlainText);
    signedOnAs_->setWordWrap(true);
    signedOnAs_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addRow(QStringLiteral("Signed on as"), signedOnAs_);
    auto* buttons = new QHBoxLayout;
    auto* change = new QPushButton(QStringLiteral("Change Password…"));
    change->setObjectName("changePassword");
    recovery_ = new QPushButton(QStringLiteral("Recovery Code…"));
    recovery_->setObjectName("recoveryCode");
    recovery_->setToolTip(QStringLiteral("A code that gets you back in if you forget your password"));
    auto* remove = new QPushButton(QStringLiteral("Delete Account…"));
    remove->setObjectName("deleteAccount");
    PaletteRules::ink(*remove, &Theme::destructive);
    buttons->addWidget(change);
    buttons->addWidget(recovery_);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    rows->addRow(buttons);
    column.addSpacing(8);
    // The parent window is looked up at the press rather than during construction, when the pane
    // may not yet be placed in its window. A new sheet is made for each press, so no typed
    // password carries over from an earlier one.
    connect(change, &QPushButton::clicked, this,
            [this] { present(new ChangePasswordSheet(models_.account, window())); });
    connect(recovery_, &QPushButton::clicked, this,
            [this] { present(new NewRecoveryCodeSheet(models_.account, window())); });
    connect(remove, &QPushButton::clicked, this,
            [this] { present(new DeleteAccountSheet(models_.account, window())); });
}

// Recomputes the visibility and the name line from the models and keeps nothing of its own, so it
// can run in answer to any of the signals. It leaves the privacy values to load.
void PrivacySettingsPane::refresh() {
    const bool signedOn = models_.connection.state() == ConnectionStatus::State::signedOn;
    signedOff_->setVisible(!signedOn);
    form_->setVisible(signedOn);
    const Account& account = models_.account;
    PlainByDefault::setMixedText(*signedOnAs_,
                                 AccountRules::signedOnAs(account.screenName(), account.accountNumber()));
    // What a server does not announce is hidden. Capabilities can change after sign-on, which is
    // why their signal leads here too.
    recovery_->setVisible(models_.connection.serverSupports("recovery"));
    twoFactorBlock_->setVisible(models_.connection.serverSupports("twoFactor"));
    classicBlock_->setVisible(models_.connection.serverSupports("classicPasswords"));
}

// Returns a copy, empty when the buddy list has no profile for the member yet. The copy lets save
// change seen_ without touching the buddy list's own map.
std::optional<Profile> PrivacySettingsPane::mine() const {
    const auto& profiles = models_.buddyList.profiles();
    const auto found = profiles.find(unicode::lowercased(models_.account.screenName()));
    if (found == profiles.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Each showing takes over the profile again, so edits that arrived while the pane was hidden are
// picked up.
void PrivacySettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

// Either fills the controls from the profile at hand or asks the buddy list for it. After asking,
// the function is done: the profile signals run the reload handler, which calls this again once
// the profile differs from seen_.
void PrivacySettingsPane::load() {
    if (models_.connection.state() != ConnectionStatus::State::signedOn) {
        return;
    }
    seen_ = mine();
    // A profile can be present without the messages setting; that counts as not loaded and leads
    // to the request below.
    if (seen_ && seen_->messagesFrom) {
        // Setting the controls emits their change signals, and save runs from them. With the flag
        // still true, filling the form would send the values straight back to the server.
        loaded_ = false;
        privacy_->setEnabled(false);
        messagesFrom_->setCurrentIndex(messagesFrom_->findData(static_cast<int>(*seen_->messagesFrom)));
        requireAuthorization_->setChecked(seen_->requireAuthorization.value_or(false));
        // After the change handlers of the two copies above have run and found `loaded` false.
        QTimer::singleShot(0, this, [this] {
            // The pane is the timer's context object, so this does not run if the pane has been
            // destroyed in the meantime.
            loaded_ = true;
            privacy_->setEnabled(true);
        });
        return;
    }
    // Seen_ keeps what was found, even if empty, so that the arriving profile compares as
    // different and triggers the fill.
    models_.buddyList.loadProfile(models_.account.screenName());
}

// Sends both values together, whichever control changed. The controls stay enabled during the
// request, and the footer reports its progress in place of the explanation.
void PrivacySettingsPane::save() {
    if (!loaded_) {
        return;
    }
    // A refusal cut short left its whole words as the tooltip; the app's own words have none.
    footer_->setToolTip(QString());
    footer_->setText(QStringLiteral("Saving\u2026"));
    // The answer may come after the pane is gone, so the callback checks this pointer before
    // touching the footer or the controls.
    QPointer<PrivacySettingsPane> self(this);
    models_.account.savePrivacy(
        static_cast<MessagePolicy>(messagesFrom_->currentData().toInt()), requireAuthorization_->isChecked(),
        [self](const std::optional<Sentence>& error) {
            if (!self) {
                return;
            }
            // The server's refusal is its own words, shown in their shape; the controls go back to what
            // it holds, so they never show a choice that wasn't saved.
            if (error) {
                FailureLine::show(*self->footer_, error, FailureLine::Visibility::kept);
                self->showSaved();
            } else {
                // Seen_ takes the values over from the controls. When the buddy list later reports
                // a profile equal to it, the reload handler finds no difference and skips the
                // refill, and a later refusal goes back to these values.
                if (self->seen_) {
                    self->seen_->messagesFrom =
                        static_cast<MessagePolicy>(self->messagesFrom_->currentData().toInt());
                    self->seen_->requireAuthorization = self->requireAuthorization_->isChecked();
                }
                self->footer_->setToolTip(QString());
                self->footer_->setText(QStringLiteral("Saved."));
            }
        });
}

// Puts the controls back to seen_ after a refusal. If seen_ holds the buddies policy and the
// member picked "Anyone", findData gives row 1 and the box returns to "Only my buddies". With no
// known setting there is nothing to go back to, and the controls stay as they are.
void PrivacySettingsPane::showSaved() {
    if (!seen_ || !seen_->messagesFrom) {
        return;
    }
    // Put back without saving: the change handlers find `loaded` false.
    loaded_ = false;
    messagesFrom_->setCurrentIndex(messagesFrom_->findData(static_cast<int>(*seen_->messagesFrom)));
    requireAuthorization_->setChecked(seen_->requireAuthorization.value_or(false));
    // Both signals reach save directly, inside the two calls above, so the flag can go up again at
    // once and the group need not be disabled.
    loaded_ = true;
}

// The sheets of this pane share one slot, so opening another closes the one still up.
void PrivacySettingsPane::present(QDialog* sheet) {
    presentSheet(sheet_, sheet);
}

} // namespace velmorin
