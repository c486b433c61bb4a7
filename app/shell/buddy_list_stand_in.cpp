/*
 * Builds a column of widgets from ChatClient's state and keeps it current by redoing one region at
 * a time. The live alerts, the tour card and the toolbar each have a layout that is emptied and
 * refilled when the client signals a change, while the reconnecting banner comes and goes only as
 * that state is entered or left. The tour depends on the toolbar: the toolbar creates the
 * highlights, and showing the tour tells them the current target, so the toolbar has to be built
 * first.
 */
#include "app/shell/buddy_list_stand_in.hpp"

#include "app/shell/live_banner.hpp"
#include "app/shell/reconnecting_banner.hpp"
#include "app/shell/tour_card.hpp"
#include "app/shell/window_registry.hpp"
#include "app/widgets/text_styles.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Later, not now: the widget going may be the one whose button started the change.
void clear(QLayout* layout) {
    // takeAt hands over ownership of the item and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so without hiding it the old widget would stay
            // visible beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // Deleting the item leaves its widget alone. The toolbar's stretch is an item with no
        // widget, so this is all it needs.
        delete item;
    }
}

} // namespace

// toolbarRow_ is constructed from toolbar_, so toolbar_ must stay declared before it in the class.
BuddyListStandIn::BuddyListStandIn(ChatClient& client, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), client_(client), windows_(windows), header_(new QLabel), reconnectingSlot_(new QVBoxLayout),
      alertsSlot_(new QVBoxLayout), tourSlot_(new QVBoxLayout), toolbar_(new QWidget),
      toolbarRow_(new QHBoxLayout(toolbar_)) {
    setObjectName("buddyList");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_->setObjectName("myHeader");
    header_->setFont(TextStyles::font(TextRole::headline));
    header_->setContentsMargins(10, 10, 10, 10);
    column->addWidget(header_);
    for (QVBoxLayout* slot : {reconnectingSlot_, alertsSlot_}) {
        slot->setSpacing(0);
        column->addLayout(slot);
    }
    // Takes up the spare height, which keeps the tour card and toolbar at the bottom.
    column->addStretch(1);
    column->addLayout(tourSlot_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addSpacing(6);
    column->addWidget(divider);
    toolbarRow_->setContentsMargins(8, 6, 8, 8);
    column->addWidget(toolbar_);

    connect(&client_, &ChatClient::screenNameChanged, this, &BuddyListStandIn::showHeader);
    connect(&client_, &ChatClient::myAvatarChanged, this, &BuddyListStandIn::showHeader);
    connect(&client_, &ChatClient::stateChanged, this, &BuddyListStandIn::showReconnecting);
    connect(&client_, &ChatClient::liveAlertsChanged, this, &BuddyListStandIn::showLiveAlerts);
    connect(&client_, &ChatClient::tourStepChanged, this, &BuddyListStandIn::showTour);
    connect(&client_, &ChatClient::appsChanged, this, [this] {
        // New highlights don't know the current target yet, so the tour has to be shown again
        // after the toolbar.
        showToolbar();
        showTour();
    });
    showHeader();
    showReconnecting();
    showLiveAlerts();
    showToolbar();
    showTour();
}

void BuddyListStandIn::showHeader() {
    header_->setText(QString::fromStdString(client_.myAvatar() + " " + client_.screenName()));
}

void BuddyListStandIn::showReconnecting() {
    const bool wanted = client_.state() == ChatClient::State::reconnecting;
    // Acts only when the banner's presence is wrong: a change between two other states compares
    // false with false and returns.
    if (wanted == (reconnecting_ != nullptr)) {
        return;
    }
    if (wanted) {
        reconnecting_ = new ReconnectingBanner(client_);
        reconnectingSlot_->addWidget(reconnecting_);
        reconnecting_->show();
    } else {
        clear(reconnectingSlot_);
        // The widget is still awaiting deletion, but the pointer must be null now or the next
        // reconnect would count it as shown.
        reconnecting_ = nullptr;
    }
}

void BuddyListStandIn::showLiveAlerts() {
    clear(alertsSlot_);
    for (const LiveAlert& alert : client_.liveAlerts()) {
        auto* banner = new LiveBanner(client_, alert);
        alertsSlot_->addWidget(banner);
        banner->show();
    }
}

void BuddyListStandIn::showTour() {
    clear(tourSlot_);
    const auto step = client_.currentTourStep();
    const auto index = client_.tourStep();
    if (step && index) {
        auto* card = new TourCard(client_, *step, *index, static_cast<int64_t>(client_.tourSteps().size()));
        tourSlot_->addWidget(card);
        card->show();
    }
    // Without a step the highlights still hear about it, through an empty target.
    const std::optional<std::string> current = step ? std::optional(step->target) : std::nullopt;
    for (TourHighlight* highlight : highlights_) {
        highlight->follow(current);
    }
}

void BuddyListStandIn::showToolbar() {
    clear(toolbarRow_);
    for (TourHighlight* highlight : highlights_) {
        highlight->deleteLater();
    }
    // showTour calls follow on whatever is in here, so pointers to highlights due for deletion
    // must not remain.
    highlights_.clear();
    auto addButton = [this](const QString& title, const std::string& target, std::function<void()> run) {
        auto* button = new QPushButton(title);
        button->setObjectName(QString::fromStdString(target));
        button->setFont(TextStyles::font(TextRole::caption));
        connect(button, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        toolbarRow_->addWidget(button);
        button->show();
        highlights_.push_back(new TourHighlight(button, target));
    };
    addButton(QStringLiteral("Chat Rooms"), "rooms", [this] { windows_.open("directory"); });
    addButton(QStringLiteral("Find People"), "find", [this] { windows_.open("find"); });
    for (const AppInfo& app : client_.apps()) {
        // The app is captured by copy because the click comes long after the loop variable is
        // gone. The "app:" prefix keeps an app whose id is "find" apart from the Find People
        // button.
        addButton(QString::fromStdString(app.buttonTitle()), "app:" + app.id, [this, app] { client_.openApp(app.id, std::nullopt); });
    }
    toolbarRow_->addStretch();
}

} // namespace velmorin
