/*
 * Shows what one outside account's network says about a buddy on one of three stacked pages: a
 * spinner, the reason why there is nothing to show, or a panel built from the info. A showing, the
 * Refresh button or the account's return to online calls refresh, which asks the connection; the
 * connection's signals then lead to showInfo, which reads what it now holds. Of the info itself
 * the window keeps a copy of the last one shown, for the minute's tick. A null connection_ means
 * there is no account to ask, and the methods return early on it. build has to add the pages in
 * the order loading, unavailable, loaded, because they are picked by index.
 */
#include "app/outside/network_info_window.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/line_times.hpp"
#include "app/outside/aim_icon.hpp"
#include "app/outside/network_window_start.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/outside/networks.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmorin {

namespace {

// Server texts: plain, wrapping anywhere when a word is too long, selectable for copying.
QLabel* serverText(const QString& text) {
    auto* label = new WrappingLabel(text);
    // With PlainText, markup in what a server sends appears as typed characters; QLabel's default
    // would guess the format and might render it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A line with a symbol before it.
// Both drawn in the ink the rule makes of the palette of the moment.
QWidget* symbolLine(std::string_view symbol, const QString& text, const PaletteRules::Rule& ink,
                    QLabel** textOut = nullptr) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* mark = new QLabel;
    // The rule runs again whenever the palette changes, long after this call, so it holds its own
    // std::string: the string_view's characters need not live that long.
    PaletteRules::picture(*mark, [symbol = std::string(symbol), ink](const QPalette& palette) {
        return Symbols::pixmap(symbol, 12, ink(palette), 2.0);
    });
    row->addWidget(mark);
    auto* words = serverText(text);
    PaletteRules::ink(*words, ink);
    row->addWidget(words, 1);
    // Hands out the inner label, so that the caller can name and style the words without searching
    // the row for them.
    if (textOut != nullptr) {
        *textOut = words;
    }
    return line;
}

} // namespace

// split_ is made from target_, not from the parameter, which has been moved from by then; this
// works because target_ is declared before split_. With no connection the window stays unbuilt:
// header_, pages_ and the labels remain null, and no signal is connected that could reach them.
NetworkInfoWindow::NetworkInfoWindow(Networks& networks, WindowRegistry& windows, std::string target,
                                     QWidget* parent)
    : QWidget(parent), networks_(networks), windows_(windows), target_(std::move(target)),
      split_(NetworkTarget::split(target_)) {
    setObjectName(QStringLiteral("networkInfoWindow"));
    connection_ = startNetworkWindow(*this, networks_, split_);
    if (connection_ == nullptr) {
        return;
    }
    build();
    // A removed account answers nothing any more: a spinner would turn for ever.
    connect(&networks_, &Networks::connectionsChanged, this, [this] {
        // The signal speaks of the whole set of accounts, so other accounts coming or going ends
        // here while this one is still found. gone_ lets the change to the gone state run once.
        if (gone_ || networks_.connection(*split_.accountID) != nullptr) {
            return;
        }
        gone_ = true;
        // From here on refresh, showInfo, showTitle and stateChanged do nothing, so a late signal
        // can't replace the words put up below.
        connection_ = nullptr;
        header_->setTitle(qs(std::string(NetworkIMRules::goneText)));
        header_->setSubtitle(std::nullopt);
        FailureLine::show(*unavailableText_, Sentence::words(NetworkIMRules::goneText),
                          FailureLine::Visibility::kept);
        pages_->setCurrentIndex(1);
    });
}

// Null when the target led to no connection, and again once the account is removed.
NetworkConnection* NetworkInfoWindow::connection() const {
    return connection_;
}

void NetworkInfoWindow::build() {
    LeastSize::atLeast(*this, {320, 320});
    // Relies on the window already having a QVBoxLayout when build runs; with a layout of another
    // kind, or none, the cast gives null and the next addWidget fails.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // Created without a title; the showInfo at the end of build fills it through showTitle.
    header_ = new HeaderStrip({}, std::nullopt);
    layout->addWidget(header_);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("infoPages"));
    layout->addWidget(pages_, 1);

    // Loading.
    auto* loading = new QWidget;
    // The stretches above and below keep the spinner in the middle at any height.
    auto* centre = new QVBoxLayout(loading);
    centre->addStretch();
    auto* spinner = new BusySpinner(24);
    spinner->setObjectName(QStringLiteral("loading"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    centre->addStretch();
    // Page 0, which showInfo picks while the connection holds nothing for the buddy.
    pages_->addWidget(loading);

    // Unavailable: the empty state with the network's reason.
    auto* unavailable = new QWidget;
    unavailable->setObjectName(QStringLiteral("unavailable"));
    auto* empty = new QVBoxLayout(unavailable);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->addStretch();
    auto* symbol = new QLabel;
    PaletteRules::symbol(*symbol, "person.crop.circle.badge.questionmark", 40, QPalette::PlaceholderText);
    empty->addWidget(symbol, 0, Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("No Profile"));
    title->setObjectName(QStringLiteral("noProfile"));
    TextStyles::give(*title, TextRole::headline);
    empty->addWidget(title, 0, Qt::AlignCenter);
    unavailableText_ = serverText({});
    unavailableText_->setObjectName(QStringLiteral("unavailableText"));
    unavailableText_->setAlignment(Qt::AlignCenter);
    unavailableText_->setForegroundRole(QPalette::PlaceholderText);
    empty->addWidget(unavailableText_);
    empty->addStretch();
    // Page 1, used both for the network's refusal and for a removed account.
    pages_->addWidget(unavailable);

    // Loaded: the panel in a scroll area.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("loaded"));
    // The panel takes the width of the view, so long server texts wrap. Without this the panel
    // would keep its own width and, with the horizontal bar off, its right side could be out of
    // reach.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Page 2. It starts empty; fillPanel looks it up by this index and puts the panel in.
    pages_->addWidget(scroller);

    // Beneath every page, so that an info that couldn't be had ("No Profile", a request that ran out)
    // can be asked for again as a loaded one can.
    // A row of its own, so that its buttons take the style's spacing rather than the stack's none.
    auto* buttonRow = new QWidget;
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(16, 8, 16, 16);
    auto* send = new QPushButton(QStringLiteral("Send Message"));
    send->setObjectName(QStringLiteral("sendMessage"));
    // Opens the conversation under the same target string, which names both the account and the
    // buddy.
    connect(send, &QPushButton::clicked, this, [this] { windows_.open("aim", target_); });
    auto* again = new QPushButton(QStringLiteral("Refresh"));
    again->setObjectName(QStringLiteral("refresh"));
    connect(again, &QPushButton::clicked, this, &NetworkInfoWindow::refresh);
    buttons->addWidget(send);
    buttons->addWidget(again);
    buttons->addStretch();
    layout->addWidget(buttonRow);

    // The signals name the buddy as a QString, while the connection's maps are searched with
    // split_.key, so the key is converted once here. Changes to the account's other buddies fail
    // the comparison and cost nothing more.
    const QString key = qs(split_.key);
    connect(connection_, &NetworkConnection::infoChanged, this, [this, key](const QString& changed) {
        if (changed == key) {
            showInfo();
        }
    });
    // A new icon rebuilds the whole panel, since the picture is handed over when fillPanel
    // constructs the AIMIcon.
    connect(connection_, &NetworkConnection::iconChanged, this, [this, key](const QString& changed) {
        if (changed == key) {
            showInfo();
        }
    });
    connect(connection_, &NetworkConnection::accountChanged, this, &NetworkInfoWindow::showInfo);
    // The name the title spells comes with the list, and stays when the list goes.
    connect(connection_, &NetworkConnection::buddiesChanged, this, &NetworkInfoWindow::showTitle);
    connect(connection_, &NetworkConnection::stateChanged, this, &NetworkInfoWindow::stateChanged);
    // Set before any change of state arrives, so that an account already online isn't later taken
    // for one that has just come back.
    wasOnline_ = connection_->isOnline();
    // Rewrites the presence line from the copy in shown_ and the present time, with no request to
    // the network. Until the first panel is built both are empty and the tick does nothing.
    ScreenClock::follow(*this, ScreenClock::Cadence::minute, [this] {
        if (presence_ != nullptr && shown_) {
            presence_->setText(qs(NetworkInfoRules::presence(*shown_, ScreenClock::now())));
        }
    });
    // Shows what the connection already holds; the request itself waits for showEvent.
    showInfo();
}

// Changes nothing on screen by itself: what it brings is shown when infoChanged names this buddy.
void NetworkInfoWindow::refresh() {
    if (connection_ != nullptr) {
        connection_->fetchInfo(split_.key);
    }
}

void NetworkInfoWindow::stateChanged() {
    if (connection_ == nullptr) {
        return;
    }
    // Looks for the step from off to on, not for being on. With wasOnline_ false and the
    // connection online it is true; at the next signal, still online, wasOnline_ is true and
    // nothing is asked again. wasOnline_ has to be updated after this line, or the step would
    // never be seen.
    const bool cameOnline = connection_->isOnline() && !wasOnline_;
    wasOnline_ = connection_->isOnline();
    // "You're not signed on" would otherwise stay after the account is back; a hidden window asks when
    // it is shown.
    if (cameOnline && isVisible()) {
        refresh();
    }
}

void NetworkInfoWindow::showTitle() {
    if (connection_ == nullptr) {
        return;
    }
    const NetworkConnection& connection = *connection_;
    const std::string service = connection.serviceLabel();
    const std::string name = connection.displayName(split_.key);
    header_->setTitle(qs(name));
    header_->setSubtitle(OutsideText::shownSentence(NetworkInfoRules::subtitle(service)));
    // The same title goes to this widget and, when it sits inside another window, to that window
    // too, because the frame the member sees belongs to the host.
    const QString title = PlainText::title(NetworkInfoRules::title(name, service));
    setWindowTitle(title);
    if (window() != this) {
        window()->setWindowTitle(title);
    }
}

void NetworkInfoWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing asks again.
    refresh();
}

void NetworkInfoWindow::showInfo() {
    if (connection_ == nullptr) {
        return;
    }
    const NetworkConnection& connection = *connection_;
    showTitle();
    // No entry means that nothing has been answered or refused yet, so the spinner shows.
    const auto found = connection.infos().find(split_.key);
    if (found == connection.infos().end()) {
        pages_->setCurrentIndex(0);
        return;
    }
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, OSCARInfo>) {
                // The panel is filled before its page comes to the front, so the earlier contents
                // don't show through.
                fillPanel(value);
                pages_->setCurrentIndex(2);
            } else if constexpr (std::is_same_v<T, NetworkInfo::Unavailable>) {
                // Why the server couldn't say: a refusal, cut to a few lines with the whole in its tooltip.
                FailureLine::show(*unavailableText_, value.reason, FailureLine::Visibility::kept);
                pages_->setCurrentIndex(1);
            } else {
                // What is neither an info nor a refusal counts as still loading.
                pages_->setCurrentIndex(0);
            }
        },
        found->second.value);
}

// Builds a new panel from scratch each time and swaps it in at the end, so no row of an earlier
// info can linger when, say, the away message is gone. It doesn't check connection_ itself;
// showInfo has done so.
void NetworkInfoWindow::fillPanel(const OSCARInfo& info) {
    const NetworkConnection& connection = *connection_;
    // A copy, because the reference points into the connection's own map, whose entry may have
    // been replaced by the time the minute's tick reads it.
    shown_ = info;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("infoPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    // Either lookup may find nothing, for instance when the buddy isn't on the account's list; the
    // icon then gets an empty optional.
    const auto icon = connection.icons().find(split_.key);
    const auto buddy = connection.buddies().find(split_.key);
    top->addWidget(
        new AIMIcon(icon != connection.icons().end() ? std::optional(icon->second) : std::nullopt,
                    buddy != connection.buddies().end() ? std::optional(buddy->second) : std::nullopt, 64),
        0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    // presence_ moves to the new label before the old panel is given up, so the tick never writes
    // to a deleted one.
    presence_ = serverText(qs(NetworkInfoRules::presence(info, ScreenClock::now())));
    presence_->setObjectName(QStringLiteral("presence"));
    TextStyles::give(*presence_, TextRole::callout);
    lines->addWidget(presence_);
    const PaletteRules::Rule ink = [](const QPalette& around) { return around.color(QPalette::WindowText); };
    if (info.onlineSince) {
        QLabel* words = nullptr;
        lines->addWidget(symbolLine(
            "clock", QStringLiteral("Signed on ") + LineTimes::dateAndTime(*info.onlineSince), ink, &words));
        words->setObjectName(QStringLiteral("signedOn"));
        TextStyles::give(*words, TextRole::callout);
    }
    if (const auto warning = NetworkInfoRules::warning(info.warning)) {
        QLabel* words = nullptr;
        lines->addWidget(symbolLine("exclamationmark.triangle", qs(*warning), &Theme::orange, &words));
        words->setObjectName(QStringLiteral("warning"));
        TextStyles::give(*words, TextRole::callout);
    }
    // Takes the spare height, so the lines stay level with the top of the icon.
    lines->addStretch();
    top->addLayout(lines, 1);
    column->addLayout(top);

    if (info.awayMessage) {
        auto* box = new QGroupBox(QStringLiteral("Away Message"));
        box->setObjectName(QStringLiteral("awayBox"));
        auto* inside = new QVBoxLayout(box);
        inside->addWidget(serverText(qs(*info.awayMessage)));
        column->addWidget(box);
    }
    auto* profileBox = new QGroupBox(QStringLiteral("Profile"));
    profileBox->setObjectName(QStringLiteral("profileBox"));
    auto* inside = new QVBoxLayout(profileBox);
    // The grey words stand for a missing profile; one that is present but empty leaves the box
    // blank.
    QLabel* profile = serverText(info.profile ? qs(*info.profile) : QStringLiteral("No profile."));
    profile->setObjectName(QStringLiteral("profile"));
    if (!info.profile) {
        profile->setForegroundRole(QPalette::PlaceholderText);
    }
    inside->addWidget(profile);
    column->addWidget(profileBox);

    column->addStretch();

    auto* scroller = qobject_cast<QScrollArea*>(pages_->widget(2));
    // setWidget would delete the old panel on the spot. Taking it out first and using deleteLater
    // leaves it alive until control is back in the event loop, in case one of its widgets is still
    // handling an event.
    if (QWidget* old = scroller->takeWidget()) {
        old->deleteLater();
    }
    scroller->setWidget(panel);
}

} // namespace velmorin
