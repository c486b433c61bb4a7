/*
 * Builds the settings pane with the AIM switch, a row per stored account and the button that adds
 * one. Networks holds the data: clicks call into it, and its signals bring the result back,
 * through showEnabled for the switch and through a queued makeRows for the list. Between rebuilds
 * a row refreshes itself from its connection's signals. The pane sets its own height, so changes
 * to rows or visibility have to end in fitHeight.
 */
#include "app/outside/accounts_settings_view.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/frame/settings_form.hpp"
#include "app/outside/account_rules.hpp"
#include "app/outside/network_account_sheet.hpp"
#include "app/outside/network_badge.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velmorin {

namespace {

QUuid idOf(const NetworkAccount& account) {
    return QUuid::fromString(qs(account.id));
}

// The label has no parent yet; the layout it is added to gives it one.
QLabel* plainLabel(const QString& text) {
    auto* label = new WrappingLabel(text);
    return label;
}

} // namespace

// One account: its name, badge and protocol, its state line, Sign On or Sign Off, and Edit….
class AccountsSettingsView::AccountRow : public QWidget {
public:
    // The row works on its own copy of the account and looks the connection up by id when needed.
    // A change to the stored account arrives as a fresh row from makeRows.
    AccountRow(Networks& networks, const NetworkAccount& account, AccountsSettingsView& pane)
        : networks_(networks), pane_(pane), account_(account), name_(plainLabel({})), status_(plainLabel({})),
          signOnOff_(new QPushButton) {
        setObjectName(qs(account.id));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        name_->setObjectName(QStringLiteral("accountName"));
        QFont semibold = name_->font();
        semibold.setWeight(QFont::DemiBold);
        name_->setFont(semibold);
        name_->setWordWrap(true);
        // Lets eventFilter below see the label's font changes, which the row itself is not told
        // about.
        name_->installEventFilter(this);
        line->addWidget(name_);
        line->addWidget(new NetworkBadge(qs(account.serviceName())), 0, Qt::AlignVCenter);
        if (account.kind == AIMProtocol::toc) {
            auto* toc = plainLabel(QStringLiteral("TOC"));
            toc->setObjectName(QStringLiteral("toc"));
            TextStyles::give(*toc, TextRole::caption2);
            toc->setForegroundRole(QPalette::PlaceholderText);
            line->addWidget(toc);
        }
        line->addStretch();
        texts->addLayout(line);
        status_->setObjectName(QStringLiteral("accountStatus"));
        TextStyles::give(*status_, TextRole::caption);
        status_->setForegroundRole(QPalette::PlaceholderText);
        // Problems from the server are plain text and wrap, even without spaces.
        status_->setWordWrap(true);
        texts->addWidget(status_);
        row->addLayout(texts, 1);
        signOnOff_->setObjectName(QStringLiteral("signOnOff"));
        row->addWidget(signOnOff_);
        auto* edit = new QPushButton(QStringLiteral("Edit…"));
        edit->setObjectName(QStringLiteral("edit"));
        row->addWidget(edit);
        // The account is captured by value, because the reference passed in belongs to the
        // caller's list and may be gone by the time of the click.
        connect(edit, &QPushButton::clicked, &pane, [&pane, account] { pane.edit(account); });
        connect(signOnOff_, &QPushButton::clicked, this, [this] {
            // Looked up at the click, not when the row was built, so the action follows the
            // connection's present state.
            const NetworkConnection* connection = networks_.connection(idOf(account_));
            if (AccountRules::offersSignOff(connection)) {
                networks_.signOff(idOf(account_));
            } else {
                networks_.signOn(idOf(account_));
            }
        });
        if (NetworkConnection* connection = networks_.connection(idOf(account_))) {
            // The four signals share one signature, which lets a single list hold them. A
            // connection that appears later is not watched from here; connectionsChanged rebuilds
            // the rows for it.
            for (auto signal :
                 {&NetworkConnection::stateChanged, &NetworkConnection::screenNameChanged,
                  &NetworkConnection::invisibleChanged, &NetworkConnection::awayMessageChanged}) {
                // With the row as context, these connections end when makeRows deletes it, so no
                // signal reaches a dead row.
                connect(connection, signal, this, [this] { refresh(); });
            }
        }
        refresh();
    }

    void refresh() {
        const NetworkConnection* connection = networks_.connection(idOf(account_));
        // The connection's screen name is preferred; the stored one serves while there is no
        // connection or its name is still empty.
        const std::string& name = connection != nullptr && !connection->screenName().empty()
                                      ? connection->screenName()
                                      : account_.screenName;
        name_->setText(qs(name));
        // Must follow setText, since the width is measured from the label's current text.
        fitName();
        PlainByDefault::setMixedText(*status_, AccountRules::statusLine(account_, connection));
        signOnOff_->setText(AccountRules::offersSignOff(connection) ? QStringLiteral("Sign Off")
                                                                    : QStringLiteral("Sign On"));
        // Deferred because the constructor calls refresh before makeRows has added the row to the
        // pane; by the next turn of the event loop its height counts. The pane as context drops
        // the call if the pane is gone.
        QTimer::singleShot(0, &pane_, &AccountsSettingsView::fitHeight);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's look gives the name its font only once the row is in the window, and again at
        // every change of look: the width follows the font the name is drawn in.
        if (watched == name_ && event->type() == QEvent::FontChange) {
            // Changing the width and minimum height raises no new font change, so this does not
            // call itself again. The event is then passed on as usual.
            fitName();
            QTimer::singleShot(0, &pane_, &AccountsSettingsView::fitHeight);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    static constexpr int nameWidth = 140;

    // A short name keeps one line; a long one wraps within a fixed width, and the row makes room for
    // all its lines (nested rows do not ask a wrapped label for its height by themselves).
    void fitName() {
        const QFontMetricsF metrics(name_->font());
        // Rounded up with 2 pixels to spare, so a name that fits does not wrap through rounding.
        // If the limit is 140, a name measuring 63.2 gets 64 + 2 = 66, and one measuring 200.4 is
        // held to 140 and wraps.
        const int measured =
            std::min(static_cast<int>(std::ceil(metrics.horizontalAdvance(name_->text()))) + 2,
                     FaceSizes::width(*name_, nameWidth));
        name_->setFixedWidth(measured);
        // Depends on the width just fixed: the minimum height is what the wrapped name needs at
        // exactly that width.
        name_->setMinimumHeight(name_->heightForWidth(measured));
    }

    Networks& networks_;
    AccountsSettingsView& pane_;
    NetworkAccount account_;
    QLabel* name_;
    QLabel* status_;
    QPushButton* signOnOff_;
};

AccountsSettingsView::AccountsSettingsView(Networks& networks, QWidget* parent)
    : QWidget(parent), networks_(networks),
      enabled_(new QCheckBox(QStringLiteral("AIM, on DEDE and other OSCAR or TOC servers"))),
      accountsFooter_(new SettingsFooter(qs(AccountRules::accountsFooter))), rows_(new QVBoxLayout) {
    setObjectName(QStringLiteral("accountsPane"));
    SettingsForm form(this);
    QFormLayout* plugins = form.section(
        QStringLiteral("Plugins"), new SettingsFooter(qs(AccountRules::pluginsFooter(DedeSite::host()))));
    enabled_->setObjectName(QStringLiteral("aimEnabled"));
    plugins->addRow(enabled_);
    QFormLayout* accounts = form.section(QStringLiteral("AIM Accounts"), accountsFooter_);
    // The group box is found by the same text as its section title above, and showEnabled uses it
    // before this constructor ends, so the two texts must change together.
    accounts_ = findChild<QGroupBox*>(QStringLiteral("AIM Accounts"));
    // The rows live in a widget of their own: their wrapped lines ask for their height by width.
    auto* list = new QWidget;
    // rows_ was created without a parent; setting it here hands it to the list widget.
    list->setLayout(rows_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    accounts->addRow(list);
    auto* add = new QPushButton(QStringLiteral("Add an AIM Account…"));
    add->setObjectName(QStringLiteral("addAccount"));
    accounts->addRow(add);
    form.addStretch();

    // The click only asks Networks for the change; hiding or showing the accounts waits for
    // aimEnabledChanged.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { networks_.setAimEnabled(on); });
    // A fresh account is made for each click. Its id is not among the stored ones, which is how
    // edit knows to open the sheet for adding.
    connect(add, &QPushButton::clicked, this, [this] { edit(NetworkAccount::make({})); });
    connect(&networks_, &Networks::aimEnabledChanged, this, &AccountsSettingsView::showEnabled);
    connect(&networks_, &Networks::accountsChanged, this, &AccountsSettingsView::rowsChanged);
    connect(&networks_, &Networks::connectionsChanged, this, &AccountsSettingsView::rowsChanged);
    // The first fill is done directly, not through rowsChanged, so the rows exist when the
    // constructor returns.
    showEnabled();
    makeRows();
}

void AccountsSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The width may have changed since the last fit, and the wrapped lines' height depends on it.
    fitHeight();
}

void AccountsSettingsView::edit(const NetworkAccount& account) {
    // One sheet at a time: a second request brings the open one forward and ignores the account
    // passed in. The sheet deletes itself on closing and nothing here resets sheet_, so the
    // pointer has to turn null by itself.
    if (sheet_) {
        sheet_->raise();
        return;
    }
    const auto& stored = networks_.accounts();
    // New means that no stored account has this id; equal screen names play no part.
    const bool isNew = std::none_of(stored.begin(), stored.end(),
                                    [&](const NetworkAccount& other) { return other.id == account.id; });
    sheet_ = new NetworkAccountSheet(networks_, account, isNew, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

// The page is as tall as its wrapped lines need at its width, also inside the settings window's
// scroll area, which does not resize it.
void AccountsSettingsView::fitHeight() {
    // Applies pending layout changes first, so the height is not computed from outdated row sizes.
    layout()->activate();
    const int height = layout()->totalHeightForWidth(width());
    setMinimumHeight(height);
    // The minimum height alone can make the page grow but not shrink; resizing also takes back the
    // space of removed or hidden rows.
    resize(width(), height);
}

NetworkAccountSheet* AccountsSettingsView::sheet() const {
    return sheet_;
}

void AccountsSettingsView::showEnabled() {
    // Without this, setChecked would fire toggled and send the value just read back to Networks.
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(networks_.aimEnabled());
    accounts_->setVisible(networks_.aimEnabled());
    accountsFooter_->setVisible(networks_.aimEnabled());
    fitHeight();
}

void AccountsSettingsView::rowsChanged() {
    // Several changes in one turn of the event loop give one rebuild: the first sets the flag and
    // queues it, the others find it set. The delay also keeps a row alive while its own Sign On
    // click is still running, as that click may lead here.
    if (!std::exchange(rowsQueued_, true)) {
        QTimer::singleShot(0, this, &AccountsSettingsView::makeRows);
    }
}

void AccountsSettingsView::makeRows() {
    // Cleared before the rebuild, so a change reported during it queues another one instead of
    // being lost.
    rowsQueued_ = false;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted, the row first. Its labels,
        // buttons and connections go with it.
        delete item->widget();
        delete item;
    }
    for (const NetworkAccount& account : networks_.accounts()) {
        rows_->addWidget(new AccountRow(networks_, account, *this));
    }
    // Fits at once, which also covers an empty list, where no row is there to queue a fit.
    fitHeight();
}

} // namespace velmorin
