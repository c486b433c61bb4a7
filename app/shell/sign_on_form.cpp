/*
 * Shows the sign-on and registration form over one record, fields_. An edit writes the record, and
 * the defaults where the value is remembered; refresh() then redraws the widgets from the record,
 * the connection state and the session, with SignOnRules deciding what is asked, enabled and
 * submitted. The constructor loads the defaults, builds the widgets, connects them, starts the
 * look-up of a saved password and refreshes, in that order. The keyring answers later, so
 * passwordLookup_ numbers the look-ups and lets a stale answer be told from the newest.
 */
#include "app/shell/sign_on_form.hpp"

#include "app/appearance/theme.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/member_request.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/colour/rich_text_ink.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/controls/sign_in_code_field.hpp"
#include "app/widgets/controls/wrapping_check_box.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "build_info.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/server_pages.hpp"
#include "clientkit/session/session_controls.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace velmorin {
namespace {

// The names the member's choices are stored under: rename one, and what was stored under the old
// name is no longer read.
constexpr const char* screenNameKey = "screenName";
constexpr const char* serverKey = "server";
constexpr const char* avatarKey = "avatar";
constexpr const char* savePasswordKey = "savePassword";
constexpr const char* encryptedKey = "encrypted";

// The "#" leads nowhere. It makes the words a link, so that linkActivated fires and the slot
// connected to it does the work.
QLabel* link(const QString& title, const char* name) {
    auto* label =
        new QLabel(QStringLiteral("<a href=\"#\">") + title.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setObjectName(name);
    PlainByDefault::allowRichText(*label);
    TextStyles::give(*label, TextRole::caption);
    label->setAlignment(Qt::AlignCenter);
    RichTextInk::follow(*label);
    return label;
}

// Made without a parent; adding it to the form layout gives it one, and with that an owner.
QLineEdit* field(const char* name, QLineEdit::EchoMode echo = QLineEdit::Normal) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(echo);
    return edit;
}

} // namespace

const std::vector<std::string>& SignOnForm::avatars() {
    // The first face stands in where none is stored. avatarButtons_ is filled in this order too,
    // which lets refresh() match button and face by index.
    static const std::vector<std::string> list{"\U0001F60E", "\U0001F47E", "\U0001F438", "\U0001F98A",
                                               "\U0001F916", "\U0001F47B", "\U0001F431", "\U0001F335",
                                               "\U0001F355", "\U0001F4BE"};
    return list;
}

std::string SignOnForm::defaultServer() {
    // A build that names no server falls back to this machine.
    return build_info::defaultServer.empty() ? std::string("localhost")
                                             : std::string(build_info::defaultServer);
}

SignOnForm::SignOnForm(Models models, UserDefaults& defaults, Mode mode, QWidget* parent)
    : QWidget(parent), models_(models), defaults_(defaults) {
    setObjectName("signOnForm");
    fields_.registering = mode == Mode::register_;
    // On a first run nothing is stored: the name is empty, the server and the face are the
    // defaults, and both boxes start ticked.
    fields_.name = defaults_.string(screenNameKey).value_or("");
    fields_.server = defaults_.string(serverKey).value_or(defaultServer());
    fields_.avatar = defaults_.string(avatarKey).value_or(avatars().front());
    fields_.savePassword = defaults_.flag(savePasswordKey).value_or(true);
    fields_.encrypted = defaults_.flag(encryptedKey).value_or(true);
    // The three calls after this one use the widgets made here. fillSavedPassword() comes before
    // refresh() because it may empty the password in the record, which refresh() then shows.
    build();
    bindSettings();
    fillSavedPassword();
    refresh();
}

void SignOnForm::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new HeaderStrip(QStringLiteral("Velmorin"), QString());
    column->addWidget(header_);
    column->addStretch(1);

    avatarLabel_ = new QLabel;
    avatarLabel_->setObjectName("avatar");
    TextStyles::give(*avatarLabel_, TextRole::avatar);
    avatarLabel_->setAlignment(Qt::AlignCenter);
    column->addWidget(avatarLabel_);
    column->addWidget(buildAvatarPicker());
    column->addSpacing(16);

    auto* formBox = new QWidget;
    auto* form = new QFormLayout(formBox);
    form->setContentsMargins(16, 0, 16, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    name_ = field("name");
    nameLabel_ = new QLabel;
    form->addRow(nameLabel_, name_);
    password_ = field("password", QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), password_);
    code_ = new SignInCodeField(QStringLiteral("Code"));
    code_->setObjectName("code");
    auto* codeLabel = new QLabel(QStringLiteral("Code"));
    form->addRow(codeLabel, code_);
    // Label and field are kept together, here and in registerRows_, so that refresh() hides a
    // whole row and leaves no label standing alone.
    codeRow_ = {codeLabel, code_};
    confirm_ = field("confirm", QLineEdit::Password);
    auto* confirmLabel = new QLabel(QStringLiteral("Confirm"));
    form->addRow(confirmLabel, confirm_);
    invite_ = field("invite");
    invite_->setPlaceholderText(QStringLiteral("VELM-XXXX-XXXX"));
    auto* inviteLabel = new QLabel(QStringLiteral("Invite code"));
    form->addRow(inviteLabel, invite_);
    QWidget* agreement = buildAgreement();
    form->addRow(agreement);
    registerRows_ = {confirmLabel, confirm_, inviteLabel, invite_, agreement};
    server_ = field("server");
    form->addRow(QStringLiteral("Server"), server_);
    // Their words wrap rather than run past the window under a skin's larger type.
    auto* savePassword = new WrappingCheckBox(QStringLiteral("Save password"));
    savePassword_ = &savePassword->box();
    savePassword_->setObjectName("savePassword");
    form->addRow(QString(), savePassword);
    auto* encrypted = new WrappingCheckBox(QStringLiteral("Encrypt connection"));
    encrypted_ = &encrypted->box();
    encrypted_->setObjectName("encrypted");
    form->addRow(QString(), encrypted);
    column->addWidget(formBox);

    unencryptedWarning_ = new QWidget;
    unencryptedWarning_->setObjectName("unencryptedWarning");
    auto* warningRow = new QHBoxLayout(unencryptedWarning_);
    warningRow->setContentsMargins(16, 6, 16, 0);
    warningRow->setSpacing(4);
    // The warning's orange, in the shade that reads on the form light or dark.
    auto* lock = new QLabel;
    lock->setObjectName("unencryptedSymbol");
    PaletteRules::picture(*lock, [lock](const QPalette& palette) {
        return Symbols::pixmap("lock.open.fill", 11, Theme::orange(palette), lock->devicePixelRatioF());
    });
    auto* warning = new QLabel(QStringLiteral("Your password will be sent unencrypted."));
    warning->setObjectName("unencryptedText");
    TextStyles::give(*warning, TextRole::caption);
    warning->setWordWrap(true);
    PaletteRules::ink(*warning, &Theme::orange);
    warningRow->addStretch();
    warningRow->addWidget(lock);
    warningRow->addWidget(warning);
    warningRow->addStretch();
    column->addWidget(unencryptedWarning_);

    // A word longer than the form wraps instead of widening it.
    message_ = new SentenceLabel;
    message_->setObjectName("message");
    TextStyles::give(*message_, TextRole::caption);
    message_->setAlignment(Qt::AlignCenter);
    message_->setContentsMargins(16, 6, 16, 0);
    column->addWidget(message_);

    submit_ = new QPushButton;
    submit_->setObjectName("submit");
    column->addSpacing(12);
    column->addWidget(submit_, 0, Qt::AlignHCenter);
    // Why the button is grey, right under it, as a hint: nothing has gone wrong.
    notYet_ = new SentenceLabel;
    notYet_->setObjectName("notYet");
    TextStyles::give(*notYet_, TextRole::caption);
    notYet_->setForegroundRole(QPalette::PlaceholderText);
    notYet_->setAlignment(Qt::AlignCenter);
    notYet_->setContentsMargins(16, 4, 16, 0);
    column->addWidget(notYet_);
    // Return submits from anywhere in the form; no field submits on its own.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, submit_, [this] {
            // An enabled button is clicked and a locked form goes to lockedKey(). With a form that
            // is open but not yet complete the key does nothing, as the hint under the button
            // already gives the reason.
            if (submit_->isEnabled()) {
                submit_->click();
            } else if (!SignOnRules::fieldsTakeTyping(models_.connection.state())) {
                lockedKey();
            }
        });
    }

    // Made without words: refresh() writes them, since they depend on the mode.
    modeLink_ = link(QString(), "modeLink");
    column->addSpacing(8);
    column->addWidget(modeLink_);
    forgotLink_ = link(QStringLiteral("Forgot your password?"), "forgotLink");
    column->addSpacing(2);
    column->addWidget(forgotLink_);
    column->addStretch(1);

    auto* version = new QLabel(QStringLiteral("v") + qs(VelmorinVersion::display()));
    version->setObjectName("version");
    TextStyles::give(*version, TextRole::caption2);
    version->setAlignment(Qt::AlignCenter);
    version->setForegroundRole(QPalette::PlaceholderText);
    version->setContentsMargins(0, 0, 0, 6);
    column->addWidget(version);
}

QWidget* SignOnForm::buildAvatarPicker() {
    auto* picker = new QWidget;
    picker->setObjectName("avatarPicker");
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    for (std::size_t index = 0; index < avatars().size(); ++index) {
        const std::string& avatar = avatars()[index];
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("avatar%1").arg(index));
        button->setText(PlainText::command(avatar));
        button->setFont(EmojiPicture::colourFont(button->font()));
        // The emoji and 2 points on every side; a tool button's own text margins would need 316 points.
        const QFontMetrics metrics(button->font());
        // The 4 is 2 points for each of two sides, to match the style sheet's padding: a face 20
        // wide and 24 high gets a button of 24 by 28. The metrics must come from the emoji font,
        // so the font is set before they are taken.
        button->setFixedSize(metrics.horizontalAdvance(button->text()) + 4, metrics.height() + 4);
        button->setAccessibleName(OutsideText::shownSentence(Sentence::of("Avatar %1", {avatar})));
        button->setAutoRaise(true);
        button->setStyleSheet(
            QStringLiteral("QToolButton { padding: 2px; border: none; background: transparent; }"));
        connect(button, &QToolButton::clicked, this, [this, avatar] { pickAvatar(avatar); });
        avatarButtons_.push_back(button);
        row->addWidget(button);
    }
    row->addStretch();
    return picker;
}

QWidget* SignOnForm::buildAgreement() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    // The box carries no words of its own, because a QCheckBox's text does not wrap and the label
    // beside it does. The accessible name gives a screen reader the sentence the box lacks.
    agreed_ = new QCheckBox;
    agreed_->setObjectName("agreed");
    agreed_->setAccessibleName(QStringLiteral("I'm old enough and agree to the house rules"));
    auto* words = new QLabel(QStringLiteral("I'm old enough and agree to the house rules"));
    words->setWordWrap(true);
    words->setBuddy(agreed_);
    row->addWidget(agreed_, 0, Qt::AlignTop);
    row->addWidget(words, 1);
    column->addLayout(row);
    rulesLinks_ = new QLabel;
    rulesLinks_->setObjectName("rulesLinks");
    QLabel* links = rulesLinks_;
    PlainByDefault::allowRichText(*links);
    TextStyles::give(*links, TextRole::caption);
    // If the label opened links itself, linkActivated would not be emitted and the pages would not
    // go through DesktopCalls.
    links->setOpenExternalLinks(false);
    RichTextInk::follow(*links);
    connect(links, &QLabel::linkActivated, this,
            [this](const QString& url) { DesktopCalls::openPage(QUrl(url), this); });
    column->addWidget(rulesLinks_);
    return box;
}

void SignOnForm::bindSettings() {
    // textEdited fires for the member's typing and not for setText(), so refresh() can write the
    // fields without setting off these handlers again.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& value) {
        fields_.name = value.toStdString();
        defaults_.set(screenNameKey, fields_.name);
        // The mark belonged to the name before; a new name starts its look-up without it.
        fields_.savedPasswordClearedFor.reset();
        fillSavedPassword();
        refresh();
    });
    connect(server_, &QLineEdit::textEdited, this, [this](const QString& value) {
        // The record takes the new server first, because SignOnRules judges the record and
        // fillSavedPassword() reads the host from it.
        fields_.server = value.toStdString();
        defaults_.set(serverKey, fields_.server);
        switch (SignOnRules::passwordOnServerEdit(fields_)) {
        case SignOnRules::PasswordOnServerEdit::keep:
            break;
        case SignOnRules::PasswordOnServerEdit::clearSaved:
            // Copied before the call below, which empties savedPasswordHost; the other way round
            // the mark would always be empty.
            fields_.savedPasswordClearedFor = fields_.savedPasswordHost;
            fillSavedPassword();
            break;
        case SignOnRules::PasswordOnServerEdit::lookUp:
            fillSavedPassword();
            break;
        }
        refresh();
    });
    connect(password_, &QLineEdit::textEdited, this, [this](const QString& value) {
        fields_.password = value.toStdString();
        // Typed, it is the member's own, whatever server they then choose.
        fields_.savedPasswordHost.reset();
        fields_.savedPasswordClearedFor.reset();
        refresh();
    });
    // These three go into the record and are not written to the defaults. Pairing a field with a
    // pointer to its member lets one handler serve them: typing in code_ writes fields_.code.
    const std::vector<std::pair<QLineEdit*, std::string SignOnFields::*>> plain{
        {code_, &SignOnFields::code}, {confirm_, &SignOnFields::confirm}, {invite_, &SignOnFields::invite}};
    for (const auto& entry : plain) {
        connect(entry.first, &QLineEdit::textEdited, this,
                [this, member = entry.second](const QString& value) {
                    fields_.*member = value.toStdString();
                    refresh();
                });
    }
    connect(agreed_, &QCheckBox::toggled, this, [this](bool on) {
        fields_.agreed = on;
        refresh();
    });
    connect(savePassword_, &QCheckBox::toggled, this, [this](bool on) {
        fields_.savePassword = on;
        defaults_.set(savePasswordKey, on);
    });
    connect(encrypted_, &QCheckBox::toggled, this, [this](bool on) {
        fields_.encrypted = on;
        defaults_.set(encryptedKey, on);
        refresh();
    });
    connect(submit_, &QPushButton::clicked, this, &SignOnForm::submit);
    connect(modeLink_, &QLabel::linkActivated, this, &SignOnForm::switchMode);
    // The page is worked out at the click, from the server in the field at that moment. refresh()
    // hides the link when the same call gives no page, so the test here is a second guard.
    connect(forgotLink_, &QLabel::linkActivated, this, [this] {
        if (const auto page = serverPage(SignOnRules::endpoint(fields_.server).host, "/recover")) {
            DesktopCalls::openPage(*page, this);
        }
    });
    // These signals only say that something changed. refresh() reads the connection state, the
    // error and the prompt afresh, so it does not matter in which order they come or whether two
    // come for one change.
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &SignOnForm::refresh);
    connect(&models_.session, &SessionControls::lastErrorChanged, this, &SignOnForm::refresh);
    connect(&models_.session, &SessionControls::trustPromptChanged, this, &SignOnForm::refresh);
    connect(&models_.session, &SessionControls::codeRequestChanged, this, [this] {
        // A new request, a refused code or the end of the code step: the field starts empty.
        fields_.code.clear();
        refresh();
    });
    // The session writes the account's avatar after a sign-on.
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(avatarKey)) {
            fields_.avatar = defaults_.string(avatarKey).value_or(avatars().front());
            refresh();
        }
    });
}

// Changes the record without redrawing: the constructor and the edit handlers call refresh() right
// after it, and the keyring's answer, arriving later, calls it for itself. While registering it
// leaves the password alone, so editing the name then does not wipe what was typed.
void SignOnForm::fillSavedPassword() {
    if (fields_.registering) {
        return;
    }
    // Nothing is ever saved for an empty name; asking would only wake the keyring.
    fields_.keyringFailure.reset();
    if (fields_.name.empty()) {
        fields_.password.clear();
        fields_.savedPasswordHost.reset();
        return;
    }
    // What was typed for another name or server is not this one's. The keyring answers from its worker,
    // which may be busy with a save waiting on a prompt: the form goes on meanwhile, and the answer fills
    // the field unless another look-up began or the member typed a password since.
    fields_.password.clear();
    fields_.savedPasswordHost.reset();
    // The number goes along with the question, and the answer counts only while it is still the
    // latest. With the counter at 4, typing "a" takes 5 and "al" takes 6; the answer to 5 then
    // finds 6 and is dropped, so the password of "a" does not land beside "al".
    const int lookup = ++passwordLookup_;
    // Both functions share this slot. The first one writes only here and works from its own copy
    // of the account, so it does not touch the form's fields, which the member may be editing
    // meanwhile.
    auto saved = std::make_shared<std::optional<std::string>>();
    const std::string host = SignOnRules::endpoint(fields_.server).host;
    KeychainQueue::run(
        this,
        [saved, account = Keychain::account(fields_.name, host)] { *saved = Keychain::password(account); },
        [this, lookup, saved, host](const KeychainQueue::Failure& failed) {
            if (failed) {
                Log::app().error("keyring unavailable, no saved password filled in: " + *failed);
                // A locked or missing keyring is not "nothing saved": the form says why the field is
                // empty and that a typed password signs on all the same.
                if (lookup == passwordLookup_ && !fields_.registering) {
                    fields_.keyringFailure = *failed;
                    refresh();
                }
                return;
            }
            // The password was emptied when the look-up began, so anything in it now was typed
            // since and wins. The form may also have switched to registering, and an empty slot
            // without a failure means that nothing is saved for this account.
            if (lookup != passwordLookup_ || !fields_.password.empty() || fields_.registering || !*saved) {
                return;
            }
            fields_.password = **saved;
            // A set host marks the password as filled in rather than typed, and typing resets it.
            // It is the host that was asked about, captured with the question, not read again from
            // the field.
            fields_.savedPasswordHost = host;
            fields_.savedPasswordClearedFor.reset();
            refresh();
        });
}

void SignOnForm::pickAvatar(const std::string& avatar) {
    fields_.avatar = avatar;
    // Only a click on a face sets this. One loaded from the defaults, or written there by the
    // session, leaves it as it was, so a choice can be told from a remembered face.
    fields_.pickedAvatar = true;
    defaults_.set(avatarKey, avatar);
    refresh();
}

void SignOnForm::switchMode() {
    fields_.registering = !fields_.registering;
    // Both errors speak of an attempt in the mode being left and would mislead in the other. The
    // name, server and password stay as they are.
    fields_.localError.reset();
    models_.session.setLastError(std::nullopt);
    refresh();
}

void SignOnForm::submit() {
    fields_.localError.reset();
    // The result is either a sentence saying what is wrong, which is shown here while nothing is
    // sent, or the finished details. The std::get below relies on the sentence having returned
    // first.
    const auto submission = SignOnRules::submission(fields_, models_.session.codeRequest());
    if (const auto* problem = std::get_if<std::string>(&submission)) {
        fields_.localError = *problem;
        refresh();
        return;
    }
    // What the connecting asks of the member (a certificate to trust) is the answer to this.
    MemberRequest::now();
    models_.session.signOn(std::get<ChatClient::SignOnDetails>(submission));
}

// While connecting the fields are locked. A click on one, or Return or Escape there, goes to the
// question the connecting waits on, beside the window, which those keys then answer, or says why.
bool SignOnForm::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Read-only is how refresh() marks a locked field, so on an open form events pass through
    // untouched.
    if (field == nullptr || !field->isReadOnly()) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // The keys don't stay on a field the question blocks: they go to the question.
        lockedKey();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape is swallowed so that nothing further up acts on it as well. Return needs no case
        // here: the form's shortcuts take it and come to lockedKey() too.
        lockedKey();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SignOnForm::lockedKey() {
    if (KeyboardFocus::goToWaitingSheet(*this)) {
        return;
    }
    // No question is waiting, so the form has to explain itself: refresh() now puts the reason in
    // the hint line, and drops the flag once the fields take typing again.
    triedLocked_ = true;
    refresh();
}

void SignOnForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The exchange sets the flag and gives its old value, so the focus is placed on the first
    // showing only; when the form is hidden and shown again, the keys stay where the member left
    // them.
    if (std::exchange(placedKeys_, true)) {
        return;
    }
    // Where the member types first: the name, or with a name filled in, the password, so that a
    // password typed at once never lands in the name field in clear. Nothing is selected.
    (name_->text().isEmpty() ? name_ : password_)->setFocus(Qt::OtherFocusReason);
}

// Needs build() to have made the widgets. It runs after nearly every edit, so the costly or
// disturbing steps below first check whether anything changed.
void SignOnForm::refresh() {
    const auto request = models_.session.codeRequest();
    const bool registering = fields_.registering;
    const bool asksForCode = SignOnRules::asksForCode(fields_, request);
    header_->setSubtitle(registering ? QStringLiteral("get a screen name") : QStringLiteral("sign on"));
    avatarLabel_->setText(OutsideText::line(SignOnRules::shownAvatar(fields_.avatar)));
    // The first test decides for the whole loop, since markedAvatar_ changes only after it: the
    // buttons are restyled when the face has changed, not at each keystroke. A stored face that is
    // not in the list marks no button.
    for (std::size_t index = 0; markedAvatar_ != fields_.avatar && index < avatarButtons_.size(); ++index) {
        const bool chosen = avatars()[index] == fields_.avatar;
        // The chosen face on the look's gold at 60 %.
        PaletteRules::rounded(*avatarButtons_[index], 4, [chosen](const QPalette& around) {
            return chosen ? PaletteRules::tinted(around, Theme::current().gold(), 0.6)
                          : QColor(Qt::transparent);
        });
    }
    markedAvatar_ = fields_.avatar;

    // The fields show the model; a programmatic set does not count as the member's edit.
    const auto show = [](QLineEdit* edit, const std::string& value) {
        if (edit->text().toStdString() != value) {
            edit->setText(qs(value));
        }
    };
    show(name_, fields_.name);
    show(password_, fields_.password);
    show(code_, fields_.code);
    show(server_, fields_.server);
    nameLabel_->setText(registering ? QStringLiteral("Screen Name") : QStringLiteral("Name or #"));
    for (QWidget* widget : codeRow_) {
        widget->setVisible(asksForCode);
    }
    for (QWidget* widget : registerRows_) {
        widget->setVisible(registering);
    }
    const auto host = SignOnRules::endpoint(fields_.server).host;
    const auto rules = serverPage(host, "/rules");
    const auto privacy = serverPage(host, "/privacy");
    // The two links stand together or not at all: a server that lacks either page gets no line.
    rulesLinks_->setVisible(registering && rules && privacy);
    if (rules && privacy) {
        // The two-argument arg() fills both places in one pass. Chained calls could take a "%2F"
        // inside the first encoded address for the second placeholder.
        rulesLinks_->setText(
            QStringLiteral("<a href=\"%1\">Read the house rules</a> &nbsp; <a href=\"%2\">Privacy</a>")
                .arg(rules->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     privacy->toString(QUrl::FullyEncoded).toHtmlEscaped()));
    }
    // Unlike textEdited, toggled also fires for a change made in code, so these lines can run the
    // handlers. A handler writes back the same value, and a refresh() nested in it finds box and
    // record equal, which ends the round.
    savePassword_->setChecked(fields_.savePassword);
    encrypted_->setChecked(fields_.encrypted);
    agreed_->setChecked(fields_.agreed);
    unencryptedWarning_->setVisible(!fields_.encrypted);

    const auto message = SignOnRules::message(fields_, models_.session.lastError(), request);
    // The server's words may be a 10,000-character sentence, or name what the server sent among the
    // client's: a failure line's few lines, each outside piece cut on its own, the whole in its tooltip.
    FailureLine::show(*message_, message ? message->text : Sentence{});
    // Without a message the line has just been emptied, so its ink can stay until the next message
    // sets its own.
    if (message) {
        const bool error = message->tone == SignOnRules::Message::Tone::error;
        PaletteRules::ink(*message_, [error](const QPalette& around) {
            return error ? Theme::destructive(around) : around.color(QPalette::PlaceholderText);
        });
    }
    submit_->setText(qs(SignOnRules::buttonTitle(registering, models_.connection.state())));
    // The button and the hint further down are judged from the same three things, the record, the
    // connection state and the code request, so they change together.
    submit_->setEnabled(SignOnRules::canSubmit(fields_, models_.connection.state(), request));
    const bool takesTyping = SignOnRules::fieldsTakeTyping(models_.connection.state());
    for (QLineEdit* field : {name_, password_, code_, confirm_, invite_, server_}) {
        if (field != nullptr) {
            field->setReadOnly(!takesTyping);
            // Installing the same filter again does not add a second one, as Qt first removes the
            // earlier entry: a press reaches eventFilter() once, however often this has run.
            field->installEventFilter(this);
        }
    }
    if (takesTyping) {
        // The next connecting thus starts without the explanation, until a locked field is tried
        // again.
        triedLocked_ = false;
    }
    auto notYet = SignOnRules::notYet(fields_, models_.connection.state(), request);
    // Until the member tries a locked field, the hint stays what SignOnRules gave. After a try it
    // says that the form is locked and, when a certificate waits for an answer, where to give it.
    if (!takesTyping && triedLocked_) {
        notYet = models_.session.trustPrompt()
                     ? "The form is locked while Velmorin connects: first answer whether to trust the "
                       "server's certificate, beside this window (F6 goes to it)."
                     : "The form is locked while Velmorin connects.";
    }
    FailureLine::show(*notYet_, notYet ? Sentence::words(*notYet) : Sentence{});
    // The hint is a label of its own, which a screen reader on the button would not read out, so
    // the button carries the same words.
    submit_->setAccessibleDescription(notYet ? qs(*notYet) : QString());
    modeLink_->setText(QStringLiteral("<a href=\"#\">%1</a>")
                           .arg(registering ? QStringLiteral("I already have a screen name")
                                            : QStringLiteral("Get a Screen Name")));
    // The link needs both the sign-on mode and a server with a recovery page; the click handler
    // asks for that same page.
    forgotLink_->setVisible(!registering && serverPage(host, "/recover").has_value());
}

} // namespace velmorin
