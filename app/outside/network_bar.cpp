/*
 * Shows a row of presence chips, the Velmorin one first and then one for each active outside
 * account. A change in the set of accounts goes through rebuildLater to rebuild, which makes the
 * chips anew only when the ids differ; a change of status, name or connection goes to refresh,
 * which updates the standing chips in place. Both work on chips_, a map by account id in which the
 * null id stands for the Velmorin chip. Menus and the away prompt keep an account's id, not its
 * pointer, and look it up when used, so the account may be removed while they are open.
 */
#include "app/outside/network_bar.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/im/line_times.hpp"
#include "app/outside/network_badge.hpp"
#include "app/outside/network_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {

namespace {

// A chip that opens its account's menu. A tool button sizes itself by its own text, and a chip's
// is in its row: its size is its row's, measured anew as the row's font changes with the look.
class ChipButton : public QToolButton {
public:
    // The layout answers for the button, so makeChip has to install one before a size is asked
    // for: layout() is null until then.
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
};

} // namespace

NetworkBar::NetworkBar(Account& account, const ConnectionStatus& connection, Networks& networks,
                       QWidget* parent)
    : QWidget(parent), account_(account), connection_(connection), networks_(networks),
      row_(new QHBoxLayout) {
    setObjectName(QStringLiteral("networkBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    auto* content = new QWidget;
    row_->setContentsMargins(6, 2, 6, 2);
    row_->setSpacing(2);
    // row_ was made without a parent in the initialiser list; content takes it over here, and the
    // scroll area takes over content.
    content->setLayout(row_);
    scroller->setWidget(content);
    column->addWidget(scroller);
    // Has to come after setWidget, which turns the content's background fill on, and after the
    // scroller joins the column, since showSurface looks for it among the bar's direct children.
    showSurface();
    connect(&LookSource::shared(), &LookSource::changed, this, &NetworkBar::showSurface);
    // The chips' words stand straight on the window's surface, which a skin may paint light in a dark
    // desktop.
    PaletteRules::ink(*this, [](const QPalette& around) {
        return SkinDressing::inkOn(SkinSurfaceKind::window, around, QPalette::Active, QPalette::WindowText);
    });

    connect(&networks_, &Networks::connectionsChanged, this, &NetworkBar::rebuildLater);
    connect(&networks_, &Networks::activeChanged, this, &NetworkBar::rebuildLater);
    connect(&networks_, &Networks::awayMessageChanged, this, &NetworkBar::refresh);
    connect(&connection_, &ConnectionStatus::stateChanged, this, &NetworkBar::refresh);
    for (auto signal : {&Account::myStatusChanged, &Account::invisibleChanged, &Account::screenNameChanged}) {
        connect(&account_, signal, this, &NetworkBar::refresh);
    }
    // One row of chips: the caption line, 2 points above and below inside a chip and again around the row,
    // in the caption's font of each look (a skin's face may be taller).
    const auto fitHeight = [scroller] {
        scroller->setFixedHeight(QFontMetrics(TextStyles::font(TextRole::caption2)).height() + 8);
    };
    fitHeight();
    // The scroller is the context, so the connection ends with it and the lambda's captured
    // pointer is not used afterwards.
    connect(&LookSource::shared(), &LookSource::changed, scroller, fitHeight);
    rebuild();
}

// True without a skin, and also with a skin that has no window surface.
bool NetworkBar::drawsOwnSurface(const Look& look) {
    return !(look.skin && look.skin->surface(SkinSurfaceKind::window));
}

// A skin's window surface shows through the bar; without one the bar has the bar material of its own.
void NetworkBar::showSurface() {
    const bool own = drawsOwnSurface(LookSource::shared().look());
    setAutoFillBackground(own);
    for (QWidget* inside : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* scroller = qobject_cast<QScrollArea*>(inside)) {
            // The viewport follows the bar and the content inside it never fills; a filled content
            // would cover the surface meant to show through.
            scroller->viewport()->setAutoFillBackground(own);
            scroller->widget()->setAutoFillBackground(false);
        }
    }
}

// Makes a chip without a parent; the caller's row adopts it. With `menu` the widget is a tool
// button that opens its menu at a click, and rebuild relies on that type when it sets the menu.
NetworkBar::Chip NetworkBar::makeChip(bool menu) {
    QWidget* widget = nullptr;
    if (menu) {
        auto* button = new ChipButton;
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        AppStyle::withoutMenuArrow(*button);
        widget = button;
    } else {
        widget = new QWidget;
    }
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(4);
    // Offline is only the starting look: rebuild ends in refresh, which sets the real one.
    auto* light = new ConnectionLight(ConnectionLook::offline);
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TextStyles::give(*label, TextRole::caption2);
    layout->addWidget(light, 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return {widget, light, label};
}

// Several signals in one turn of the event loop give one rebuild. The first call finds the flag
// false, sets it and starts the timer; later calls find it true and do nothing until rebuild
// clears it. The delay also lets the signal's sender finish before chips are replaced.
void NetworkBar::rebuildLater() {
    if (!std::exchange(rebuildQueued_, true)) {
        QTimer::singleShot(0, this, &NetworkBar::rebuild);
    }
}

void NetworkBar::rebuild() {
    rebuildQueued_ = false;
    std::vector<QUuid> wanted;
    for (const NetworkConnection* connection : networks_.active()) {
        wanted.push_back(connection->id());
    }
    std::vector<QUuid> have;
    for (const auto& [id, chip] : chips_) {
        if (!id.isNull()) {
            have.push_back(id);
        }
    }
    // chips_ is walked in id order, so `have` is already sorted; the accounts need the same order
    // before the two can be compared. Accounts listed as b, a match chips a, b.
    std::sort(wanted.begin(), wanted.end());
    // Chips stay while their accounts do: a chip's own menu may be what changed the account.
    if (wanted != have || chips_.empty()) {
        // Deleted later rather than at once, because the call may have begun in a chip's own menu.
        // The layout's items are freed separately below, as deleting an item leaves its widget
        // alone.
        for (auto& [id, chip] : chips_) {
            chip.widget->deleteLater();
        }
        chips_.clear();
        while (QLayoutItem* item = row_->takeAt(0)) {
            delete item;
        }
        Chip main = makeChip(false);
        main.widget->setObjectName(QStringLiteral("velmorinChip"));
        main.label->setText(QStringLiteral("Velmorin"));
        row_->addWidget(main.widget);
        // The null id is left out of `have` above, so this chip never counts as an account. The
        // test for an empty map above gets it made on the first run, when both id lists may be
        // empty.
        chips_.emplace(QUuid(), main);
        for (NetworkConnection* connection : networks_.active()) {
            Chip chip = makeChip(true);
            const QUuid id = connection->id();
            chip.widget->setObjectName(id.toString(QUuid::WithoutBraces));
            auto* menu = new QMenu(chip.widget);
            qobject_cast<QToolButton*>(chip.widget)->setMenu(menu);
            // Filled each time it opens, so its entries fit the account's state at that moment. If
            // the account has gone by then, the menu stays empty.
            connect(menu, &QMenu::aboutToShow, this, [this, menu, id] {
                menu->clear();
                NetworkConnection* found = networks_.connection(id);
                if (found == nullptr) {
                    return;
                }
                fill(*menu,
                     NetworkBarRules::chipMenu(
                         *found, LineTimes::time,
                         {.signOn = [this, id] { networks_.signOn(id); },
                          .signOff = [this, id] { networks_.signOff(id); },
                          .setStatus = [this,
                                        id](const NetworkStatus& status) { networks_.setStatus(id, status); },
                          // After the menu has closed, so the prompt is not opened from inside it.
                          .askAway = [this,
                                      id] { QTimer::singleShot(0, this, [this, id] { askAway(id); }); }}));
            });
            for (auto signal : {&NetworkConnection::stateChanged, &NetworkConnection::accountChanged,
                                &NetworkConnection::screenNameChanged, &NetworkConnection::invisibleChanged,
                                &NetworkConnection::awayMessageChanged}) {
                // The chip is the context, so these connections end with it. With the bar as
                // context they would pile up, one more refresh per signal after each rebuild,
                // because the account outlives the chip.
                connect(connection, signal, chip.widget, [this] { refresh(); });
            }
            row_->addWidget(chip.widget);
            chips_.emplace(id, chip);
        }
        row_->addStretch();
    }
    // The Velmorin chip alone does not keep the bar on screen.
    setVisible(!networks_.active().empty());
    refresh();
}

// Writes the present state into the chips that exist and makes or removes none, so it may run on
// any signal without disturbing an open menu.
void NetworkBar::refresh() {
    const auto main = chips_.find(QUuid());
    if (main != chips_.end()) {
        const auto chip = NetworkBarRules::velmorinChip(
            {.reconnecting = connection_.state() == ConnectionStatus::State::reconnecting,
             .invisible = account_.invisible(),
             .away = account_.myStatus() == Status::away,
             .screenName = account_.screenName(),
             .awayMessage = networks_.awayMessage()});
        main->second.light->setLook(chip.look);
        main->second.widget->setToolTip(qs(chip.tooltip));
    }
    for (auto& [id, chip] : chips_) {
        // The Velmorin chip was handled above. An account that is already removed may keep its
        // chip until the queued rebuild runs; that chip is passed over.
        NetworkConnection* connection = id.isNull() ? nullptr : networks_.connection(id);
        if (connection == nullptr) {
            continue;
        }
        chip.light->setLook(NetworkBarRules::look(*connection));
        // The label is worked out from the whole list of active accounts, so each chip is gone
        // over and not only the one whose account signalled.
        chip.label->setText(qs(NetworkBarRules::label(*connection, networks_.active())));
        chip.widget->setToolTip(
            OutsideText::shownSentence(NetworkBarRules::chipTooltip(*connection, LineTimes::time)));
        chip.widget->setAccessibleName(chip.label->text());
    }
}

// The widget is replaced when the set of accounts changes, so callers should ask again rather than
// keep the pointer. An unknown id gives null.
QWidget* NetworkBar::chip(const QUuid& id) const {
    const auto found = chips_.find(id);
    return found != chips_.end() ? found->second.widget : nullptr;
}

// One prompt at a time: while one is open, a call for any account is dropped. prompt_ is a guarded
// pointer and turns null when the dialog deletes itself on closing, which allows the next one.
void NetworkBar::askAway(const QUuid& id) {
    NetworkConnection* connection = networks_.connection(id);
    if (connection == nullptr || prompt_ != nullptr) {
        return;
    }
    // The account's status and the text left from the last prompt decide what the field starts
    // with.
    awayText_ = NetworkBarRules::awayField(connection->account().status, awayText_);
    prompt_ = new QInputDialog(window());
    prompt_->setObjectName(QStringLiteral("networkAwayPrompt"));
    prompt_->setAttribute(Qt::WA_DeleteOnClose);
    prompt_->setWindowModality(Qt::WindowModal);
    prompt_->setWindowTitle(PlainText::title(qs(NetworkBarRules::awayTitle(connection->serviceLabel()))));
    prompt_->setLabelText(qs(NetworkBarRules::awayTitle(connection->serviceLabel())) + u'\n' +
                          qs(NetworkBarRules::awayMessage(connection->screenName())));
    prompt_->setOkButtonText(QStringLiteral("I'm Away"));
    prompt_->setCancelButtonText(QStringLiteral("Cancel"));
    prompt_->setTextValue(qs(awayText_));
    // The screen name comes from the server: shown as typed, never as markup.
    for (QLabel* label : prompt_->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    // QInputDialog has no accessor for its line edit, so it is looked up by type.
    if (auto* field = prompt_->findChild<QLineEdit*>()) {
        field->setPlaceholderText(QStringLiteral("Away message"));
    }
    // Kept at each keystroke, so words typed before a Cancel are still there for the next prompt
    // to start from.
    connect(prompt_, &QInputDialog::textValueChanged, this,
            [this](const QString& typed) { awayText_ = typed.toStdString(); });
    // Comes only when the prompt is accepted. The account is addressed by id, as it may have been
    // removed while the prompt stood open.
    connect(prompt_, &QInputDialog::textValueSelected, this, [this, id](const QString& typed) {
        awayText_ = typed.toStdString();
        networks_.setStatus(id, NetworkStatus::away(NetworkBarRules::awayToSet(awayText_)));
    });
    // Returns at once; the answer arrives through the connections above, which therefore have to
    // be made first.
    prompt_->open();
}

} // namespace velmorin
