/*
 * Edits a private copy of an outside account and hands it to Networks only on save. The protocol
 * is written to the copy as soon as it changes, while the other values stay in their widgets until
 * save() collects them. Changes to the server, protocol, host, port, screen name or password lead
 * to update(), which shows the rows that apply and asks AccountSheetRules whether the form can be
 * saved. Cancel drops the copy, and Remove Account goes straight to Networks without saving any
 * edits.
 */
#include "app/outside/network_account_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "build_info.hpp"
#include "clientkit/outside/networks.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

namespace {

using Server = AccountSheetRules::Server;

} // namespace

// The networks are kept by reference and must outlive the sheet; the account is taken by value, so
// the caller's own stays untouched. The widgets are filled first, the signals connected after
// that, and one update() at the end sets the first state.
NetworkAccountSheet::NetworkAccountSheet(Networks& networks, NetworkAccount account, bool isNew,
                                         QWidget* parent)
    : QDialog(parent), networks_(networks), account_(std::move(account)), isNew_(isNew),
      form_(new QFormLayout), server_(new QComboBox), protocol_(new QComboBox), host_(new QLineEdit),
      port_(new QLineEdit), screenName_(new QLineEdit), password_(new QLineEdit), autoSignOn_(new QCheckBox),
      sendIcon_(new QCheckBox), profile_(new ExactPlainTextEdit), tocNote_(new QLabel),
      save_(new QPushButton) {
    setObjectName(QStringLiteral("networkAccountSheet"));
    setWindowModality(Qt::WindowModal);
    const QString title = qs(AccountSheetRules::title(isNew_));
    setWindowTitle(PlainText::title(title));
    FaceSizes::hold(*this, {.fixedWidth = 380});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new QLabel(title);
    TextStyles::give(*heading, TextRole::headline);
    column->addWidget(heading);

    // The server fields come from the account once, as the sheet opens.
    const Server server = AccountSheetRules::serverFor(account_.host, build_info::dedeHost);
    server_->setObjectName(QStringLiteral("server"));
    // The choice travels as item data rather than as an index, because the index shifts: "Another
    // AIM server" is at 1 when the DEDE choice is offered and at 0 when it isn't.
    if (AccountSheetRules::offersDede(build_info::dedeHost)) {
        server_->addItem(AccountSheetRules::dedeChoice(DedeSite::host()), static_cast<int>(Server::dede));
    }
    server_->addItem(QStringLiteral("Another AIM server"), static_cast<int>(Server::other));
    server_->setCurrentIndex(server_->findData(static_cast<int>(server)));
    form_->addRow(QStringLiteral("Server"), server_);

    protocol_->setObjectName(QStringLiteral("protocol"));
    protocol_->addItem(QStringLiteral("OSCAR (AIM 5, recommended)"), static_cast<int>(AIMProtocol::oscar));
    protocol_->addItem(QStringLiteral("TOC (TiK, TIC)"), static_cast<int>(AIMProtocol::toc));
    // Selected by its data too, so the order of the two entries can change without touching the
    // code that reads them.
    protocol_->setCurrentIndex(protocol_->findData(static_cast<int>(account_.kind)));
    form_->addRow(QStringLiteral("Protocol"), protocol_);

    host_->setObjectName(QStringLiteral("host"));
    host_->setPlaceholderText(qs(AccountSheetRules::hostPlaceholder));
    // Left empty unless the account is on another server, so a switch to "Another AIM server"
    // starts from the placeholder and not from the host of the DEDE choice.
    host_->setText(server == Server::other ? qs(account_.host) : QString());
    form_->addRow(QStringLiteral("Host"), host_);
    port_->setObjectName(QStringLiteral("port"));
    port_->setText(QString::number(account_.port));
    form_->addRow(QStringLiteral("Port"), port_);

    screenName_->setObjectName(QStringLiteral("screenName"));
    screenName_->setText(qs(account_.screenName));
    form_->addRow(QStringLiteral("Screen name"), screenName_);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    // The stored password is never put in the field; only the placeholder differs between a new
    // account and a stored one.
    password_->setPlaceholderText(qs(AccountSheetRules::passwordPlaceholder(isNew_)));
    form_->addRow(QStringLiteral("Password"), password_);

    autoSignOn_->setObjectName(QStringLiteral("autoSignOn"));
    autoSignOn_->setText(QStringLiteral("Sign on when I sign on to Velmorin"));
    autoSignOn_->setChecked(account_.autoSignOn);
    form_->addRow(autoSignOn_);
    sendIcon_->setObjectName(QStringLiteral("sendIcon"));
    sendIcon_->setText(QStringLiteral("Use my Velmorin picture as my buddy icon"));
    sendIcon_->setChecked(account_.sendIcon);
    form_->addRow(sendIcon_);

    profile_->setObjectName(QStringLiteral("profile"));
    profile_->setExactText(qs(account_.profile));
    FaceSizes::hold(*profile_, {.minimumHeight = 70, .maximumHeight = 70});
    TextStyles::give(*profile_, TextRole::body);
    const QString profileHelp = QStringLiteral("What AIM users see when they Get Info on you");
    profile_->setToolTip(profileHelp);
    auto* profileLabel = new QLabel(QStringLiteral("Profile"));
    profileLabel->setToolTip(profileHelp);
    form_->addRow(profileLabel, profile_);
    column->addLayout(form_);

    // Without an address in the build there is no button and siteLink_ stays null, which update()
    // checks before it shows or hides it.
    if (const auto site = DedeSite::address()) {
        // The build's own address is the only link this sheet opens.
        siteLink_ = new QPushButton(QStringLiteral("Get a DEDE screen name at ") + site->host());
        siteLink_->setObjectName(QStringLiteral("dedeSite"));
        siteLink_->setFlat(true);
        TextStyles::give(*siteLink_, TextRole::caption);
        PaletteRules::linkText(*siteLink_);
        siteLink_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
        siteLink_->setAutoDefault(false);
        // The address is copied into the handler, since `site` ends with this block and the click
        // comes later.
        connect(siteLink_, &QPushButton::clicked, this,
                [this, url = *site] { DesktopCalls::openPage(url, this); });
        column->addWidget(siteLink_, 0, Qt::AlignLeft);
    }

    tocNote_->setObjectName(QStringLiteral("tocNote"));
    tocNote_->setTextFormat(Qt::PlainText);
    tocNote_->setText(qs(AccountSheetRules::tocNote));
    tocNote_->setWordWrap(true);
    TextStyles::give(*tocNote_, TextRole::caption);
    tocNote_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(tocNote_);

    auto* buttons = new QHBoxLayout;
    // Only a stored account can be removed; a new one has nothing in the store yet.
    if (!isNew_) {
        auto* remove = new QPushButton(QStringLiteral("Remove Account"));
        remove->setObjectName(QStringLiteral("removeAccount"));
        remove->setAutoDefault(false);
        // Destructive: drawn in red.
        PaletteRules::ink(*remove, &Theme::destructive);
        connect(remove, &QPushButton::clicked, this, [this] {
            // The account carries its id as text, while Networks removes by QUuid. The sheet then
            // closes through accept(), not save(), which would hand the account back to the store.
            networks_.remove(QUuid::fromString(qs(account_.id)));
            accept();
        });
        buttons->addWidget(remove);
    }
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    save_->setObjectName(QStringLiteral("save"));
    save_->setText(isNew_ ? QStringLiteral("Add") : QStringLiteral("Save"));
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, &NetworkAccountSheet::save);
    buttons->addWidget(save_);
    // Must be made before the first update(), which writes the reason into it.
    notYet_ = GreyReason::line();
    notYet_->setObjectName(QStringLiteral("notYet"));
    column->addWidget(notYet_);
    column->addLayout(buttons);

    // Connected only now because setCurrentIndex and setText emit these signals for changes made
    // in code too. Any earlier, filling the form would run update() while notYet_ is still null.
    connect(protocol_, &QComboBox::currentIndexChanged, this, &NetworkAccountSheet::protocolChanged);
    for (QLineEdit* field : {host_, port_, screenName_, password_}) {
        connect(field, &QLineEdit::textChanged, this, &NetworkAccountSheet::update);
    }
    connect(server_, &QComboBox::currentIndexChanged, this, &NetworkAccountSheet::update);
    update();
}

// Gathers the form as it stands, the port still as text, and leaves all judging to
// AccountSheetRules. Both update() and save() go through here, so they see the same values.
AccountSheetRules::Fields NetworkAccountSheet::fields() const {
    return {.isNew = isNew_,
            .screenName = screenName_->text(),
            .password = password_->text(),
            .server = static_cast<Server>(server_->currentData().toInt()),
            .host = host_->text(),
            .port = port_->text()};
}

bool NetworkAccountSheet::canSave() const {
    return !AccountSheetRules::notYet(fields());
}

// Needs the old and the new protocol together, so account_.kind may change only after the port is
// worked out. Setting the port can itself run update() through textChanged, at a time when the
// kind is still the old one; the call at the end puts the rows right.
void NetworkAccountSheet::protocolChanged() {
    const auto kind = static_cast<AIMProtocol>(protocol_->currentData().toInt());
    port_->setText(AccountSheetRules::portAfterSwitch(port_->text(), account_.kind, kind));
    account_.kind = kind;
    update();
}

// Hides QWidget::update: within this class the name means bringing the form in step, not a
// repaint. For example, with the DEDE server and TOC chosen, the host, port and icon rows are
// hidden, and the site link (if there is one) and the TOC note are shown.
void NetworkAccountSheet::update() {
    const bool other = static_cast<Server>(server_->currentData().toInt()) == Server::other;
    // Hiding the row takes the label away with the field; hiding the field alone would be left to
    // the layout. The hidden fields keep their text, so switching back brings it up again.
    form_->setRowVisible(host_, other);
    form_->setRowVisible(port_, other);
    const bool oscar = account_.kind == AIMProtocol::oscar;
    form_->setRowVisible(sendIcon_, oscar);
    if (siteLink_ != nullptr) {
        siteLink_->setVisible(!other);
    }
    tocNote_->setVisible(!oscar);
    // An empty result means that the form can be saved; otherwise its words become the reason
    // shown beside the grey button.
    const auto notYet = AccountSheetRules::notYet(fields());
    GreyReason::apply(*save_, *notYet_, notYet ? std::optional(Sentence::words(*notYet)) : std::nullopt);
    // Rows come and go above, so the height is fitted again; the width is held at 380.
    adjustSize();
}

void NetworkAccountSheet::save() {
    // Asks the rule again instead of relying on the button's state, so an incomplete form is never
    // handed to the store.
    if (!canSave()) {
        return;
    }
    account_.autoSignOn = autoSignOn_->isChecked();
    // Hidden for TOC, the picture choice keeps its value and is saved unchanged.
    account_.sendIcon = sendIcon_->isChecked();
    account_.profile = profile_->exactText().toStdString();
    // Joins the copy, which already holds the protocol, the two ticks and the profile, with the
    // screen name, server, host and port from the form. The password is not put in the account
    // here but passed to save() as a separate argument.
    const NetworkAccount saved = AccountSheetRules::saved(account_, fields(), build_info::dedeHost);
    networks_.save(saved, AccountSheetRules::passwordToSave(password_->text()));
    accept();
}

} // namespace velmorin
