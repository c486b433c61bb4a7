/*
 * Runs a one-to-one conversation with an outside buddy: header, log, typing line and compose row.
 * The constructor finds the account for the target and calls build, which makes the widgets,
 * connects the account's signals and fills everything once; after that each signal refreshes only
 * its part. A line to be sent goes from the draft through send to the connection and is shown when
 * the connection reports it. The first show and closing() form a pair that tells the conversations
 * and the connection of the window's opening and end. connection_ turns null when the account is
 * removed, and the refreshes test for that.
 */
#include "app/outside/network_im_window.hpp"

#include "app/frame/keyboard_focus.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/outside/aim_icon.hpp"
#include "app/outside/network_window_start.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/conversations.hpp"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {

namespace {

// A conversation that has not begun reads as an empty one. The empty vector is static because a
// reference to it is returned.
const std::vector<ChatLine>& linesOf(const NetworkConnection& connection, const std::string& key) {
    static const std::vector<ChatLine> none;
    const auto found = connection.conversations().find(key);
    return found != connection.conversations().end() ? found->second : none;
}

} // namespace

// split_ is made from target_, which the initialiser list has filled by then.
NetworkIMWindow::NetworkIMWindow(Networks& networks, Conversations& conversations, UserDefaults& defaults,
                                 WindowRegistry& windows, std::string target, QWidget* parent)
    : QWidget(parent), networks_(networks), conversations_(conversations), defaults_(defaults),
      windows_(windows), target_(std::move(target)), split_(NetworkTarget::split(target_)) {
    setObjectName(QStringLiteral("networkIMWindow"));
    connection_ = startNetworkWindow(*this, networks_, split_);
    // Without an account build is never called, so the window has none of the widgets or
    // connections made there.
    if (connection_ == nullptr) {
        return;
    }
    build();
    // A removed account leaves the window with the words that say so.
    connect(&networks_, &Networks::connectionsChanged, this, [this] {
        if (connection_ != nullptr && networks_.connection(*split_.accountID) == nullptr) {
            // Set to null first: refreshSend then gives the reason for a missing account, and
            // refreshHeader returns early instead of writing over the title below. The log is not
            // touched, so its lines stay readable.
            connection_ = nullptr;
            if (compose_ != nullptr) {
                refreshSend();
            }
            header_->setTitle(qs(std::string(NetworkIMRules::goneText)));
            header_->setSubtitle(std::nullopt);
        }
    });
}

// Covers a window destroyed without a Close event; closing() does nothing the second time. The
// networks and conversations it refers to must therefore outlive the window.
NetworkIMWindow::~NetworkIMWindow() {
    closing();
}

NetworkConnection* NetworkIMWindow::connection() const {
    return connection_;
}

// Runs once, with connection_ set and a vertical layout already on the window. The widgets come
// first, then the connections, then the first fill, because the refreshes use the widgets without
// testing them.
void NetworkIMWindow::build() {
    NetworkConnection& connection = *connection_;
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // The icon and the info button stand over the strip's trailing end.
    auto* top = new QWidget;
    auto* stack = new QGridLayout(top);
    stack->setContentsMargins(0, 0, 0, 0);
    header_ = new HeaderStrip({}, std::nullopt, top);
    stack->addWidget(header_, 0, 0);
    auto* trailingRow = new QWidget(top);
    auto* overlay = new QHBoxLayout(trailingRow);
    overlay->setContentsMargins(0, 0, 8, 0);
    overlay->setSpacing(6);
    // Both go into the same cell of the grid, which lays them over each other; the row is created
    // after the strip and so stands above it.
    stack->addWidget(trailingRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    icon_ = new AIMIcon(std::nullopt, std::nullopt, 32);
    overlay->addWidget(icon_);
    info_ = new QToolButton;
    info_->setObjectName(QStringLiteral("getInfo"));
    info_->setAutoRaise(true);
    info_->setIcon(Symbols::icon("info.circle", Qt::white));
    info_->setIconSize(QSize(16, 16));
    info_->setToolTip(QStringLiteral("Get Info"));
    info_->setAccessibleName(QStringLiteral("Get Info"));
    connect(info_, &QToolButton::clicked, this, [this] { windows_.open("aiminfo", target_); });
    overlay->addWidget(info_);
    layout->addWidget(top);

    // Outside conversations have no server of the member's own: every web link asks first.
    links_ = new LinkWarning(this, [] { return std::optional<std::string>(); });
    log_ = new ChatLog(defaults_, *links_);
    layout->addWidget(log_, 1);

    typing_ = new QLabel;
    typing_->setObjectName(QStringLiteral("typingLabel"));
    typing_->setTextFormat(Qt::PlainText);
    TextStyles::give(*typing_, TextRole::caption);
    typing_->setForegroundRole(QPalette::PlaceholderText);
    typing_->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(typing_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    compose_ = new QWidget;
    auto* row = new QHBoxLayout(compose_);
    row->setContentsMargins(8, 8, 8, 8);
    draft_ = new QLineEdit;
    draft_->setObjectName(QStringLiteral("draft"));
    draft_->setPlaceholderText(QStringLiteral("Say something…"));
    draft_->setFrame(false);
    row->addWidget(draft_, 1);
    send_ = new QPushButton(QStringLiteral("Send"));
    send_->setObjectName(QStringLiteral("send"));
    row->addWidget(send_);
    layout->addWidget(compose_);
    refusal_ = GreyReason::line();
    refusal_->setObjectName(QStringLiteral("composeRefusal"));
    refusal_->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(refusal_);
    // Return gets to send whatever state the button is in, so send tests for itself whether the
    // line may go.
    connect(draft_, &QLineEdit::returnPressed, this, &NetworkIMWindow::send);
    connect(send_, &QPushButton::clicked, this, &NetworkIMWindow::send);
    connect(draft_, &QLineEdit::textChanged, this, &NetworkIMWindow::draftChanged);

    // The connection signals for all of its conversations and names the one meant by key. Each
    // handler compares it with this window's and ignores the rest.
    const QString key = qs(split_.key);
    connect(&connection, &NetworkConnection::lineAppended, this, &NetworkIMWindow::lineAppended);
    connect(&connection, &NetworkConnection::lineChanged, this, &NetworkIMWindow::lineChanged);
    // Either signal can mean more than one new line, so the log is read again as a whole.
    for (auto signal : {&NetworkConnection::conversationStarted, &NetworkConnection::conversationReadBack}) {
        connect(&connection, signal, this, [this, key](const QString& started) {
            if (started == key) {
                readLines();
            }
        });
    }
    connect(&connection, &NetworkConnection::typingChanged, this, [this, key](const QString& changed) {
        if (changed == key) {
            refreshTyping();
        }
    });
    connect(&connection, &NetworkConnection::iconChanged, this, [this, key](const QString& changed) {
        if (changed == key) {
            refreshHeader();
        }
    });
    for (auto signal : {&NetworkConnection::stateChanged, &NetworkConnection::accountChanged,
                        &NetworkConnection::buddiesChanged, &NetworkConnection::keepsForOfflineChanged}) {
        connect(&connection, signal, this, [this] {
            refreshHeader();
            refreshTyping();
            refreshCompose();
        });
    }
    // Sets the name in the log alone; the other parts are not refreshed for it.
    connect(&connection, &NetworkConnection::screenNameChanged, this, [this] {
        if (connection_ != nullptr) {
            log_->setMe(connection_->screenName());
        }
    });
    // Idle times move on by the minute without a word from the network.
    ScreenClock::follow(*header_, ScreenClock::Cadence::minute, [this] { refreshHeader(); });

    log_->setMe(connection.screenName());
    readLines();
    refreshHeader();
    refreshTyping();
    refreshCompose();
}

// The window around this one when it is embedded, or this widget itself when it stands alone. The
// cast is needed only because the method is const.
QWidget* NetworkIMWindow::hostWindow() const {
    return window() != this ? window() : const_cast<NetworkIMWindow*>(this);
}

// Does nothing once the account is gone, so the minute's tick cannot replace the words about its
// removal.
void NetworkIMWindow::refreshHeader() {
    if (connection_ == nullptr) {
        return;
    }
    const NetworkConnection& connection = *connection_;
    const std::string service = connection.serviceLabel();
    const auto buddy = connection.buddies().find(split_.key);
    // Someone who is not on the buddy list has no entry; statusText then gets null and works from
    // the connection's state alone.
    const OSCARBuddy* found = buddy != connection.buddies().end() ? &buddy->second : nullptr;
    const std::string name = connection.displayName(split_.key);
    header_->setTitle(qs(name));
    header_->setSubtitle(OutsideText::shownSentence(
        NetworkIMRules::subtitle(NetworkIMRules::statusText(connection.state(),
                                                            connection.keepsForOffline(split_.key)
                                                                ? NetworkIMRules::OfflineIMs::kept
                                                                : NetworkIMRules::OfflineIMs::notKept,
                                                            found, ScreenClock::now()),
                                 service)));
    const auto icon = connection.icons().find(split_.key);
    icon_->setVisible(icon != connection.icons().end());
    icon_->setFile(icon != connection.icons().end() ? std::optional(icon->second) : std::nullopt);
    const QString title = PlainText::title(NetworkIMRules::title(name, service));
    // Set on this widget and on the host, which are the same one when the window stands alone.
    setWindowTitle(title);
    hostWindow()->setWindowTitle(title);
}

void NetworkIMWindow::refreshTyping() {
    if (connection_ == nullptr) {
        return;
    }
    const bool typing = connection_->typing().contains(split_.key);
    typing_->setVisible(typing);
    PlainByDefault::setMixedText(*typing_, NetworkIMRules::typingLine(connection_->displayName(split_.key)));
}

// Acts on the turn from offline to online, not on being online: online_ holds the answer of the
// last call. Signing on moves the focus once, and later signals while online leave it where the
// member put it.
void NetworkIMWindow::refreshCompose() {
    const bool online = connection_ != nullptr && connection_->isOnline();
    const bool cameOnline = online && !online_;
    online_ = online;
    refreshSend();
    // build calls this before the window is shown, and the focus is not to be moved then.
    if (cameOnline && isVisible()) {
        // Opened while the account was still signing on: the keys left on a button go to the message.
        KeyboardFocus::focusFirstField(*window());
    }
}

// The missing account is tested first, since the second test needs the connection. An empty result
// means the account can send; the draft's own text is judged in refreshSend.
std::optional<Sentence> NetworkIMWindow::sendRefusal() const {
    if (connection_ == nullptr) {
        return Sentence::words(NetworkIMRules::goneText);
    }
    if (!connection_->isOnline()) {
        return connection_->notSignedOnText();
    }
    return std::nullopt;
}

void NetworkIMWindow::refreshSend() {
    std::optional<Sentence> why = sendRefusal();
    // A reason from the account goes before one from the draft. A draft of spaces alone is the
    // kind of text meant here, while an empty draft gets no words of refusal and is passed on as a
    // flag below.
    if (!why && !draft_->text().isEmpty() && !NetworkIMRules::canSend(draft_->text())) {
        why = Sentence::words(NetworkIMRules::blankText);
    }
    GreyReason::apply(*send_, *refusal_, why, draft_->placeholderText(), draft_->text().isEmpty());
}

void NetworkIMWindow::readLines() {
    if (connection_ != nullptr) {
        log_->setLines(linesOf(*connection_, split_.key));
    }
}

void NetworkIMWindow::lineAppended(const QString& key, const QUuid&) {
    if (connection_ == nullptr || key.toStdString() != split_.key) {
        return;
    }
    const auto& lines = linesOf(*connection_, split_.key);
    if (static_cast<int>(lines.size()) != log_->model().rowCount() + 1) {
        readLines();
        return;
    }
    const int last = static_cast<int>(lines.size()) - 1;
    log_->linesAppended(lines, last, last);
}

void NetworkIMWindow::lineChanged(const QString& key, const QUuid& line) {
    if (connection_ == nullptr || key.toStdString() != split_.key) {
        return;
    }
    const auto& lines = linesOf(*connection_, split_.key);
    // Searched from the newest line back, so a change to a recent line is found soon. An id that
    // is not there changes nothing.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        if (lines[static_cast<std::size_t>(i)].id == line) {
            log_->linesChanged(lines, i, i);
            return;
        }
    }
}

void NetworkIMWindow::draftChanged() {
    refreshSend();
    const bool empty = draft_->text().isEmpty();
    // Only the turns between empty and not empty are passed on.
    if (empty == draftEmpty_) {
        return;
    }
    // Kept up even without a connection, so it goes on matching the draft.
    draftEmpty_ = empty;
    if (connection_ != nullptr) {
        connection_->setTyping(split_.key, !empty);
    }
}

void NetworkIMWindow::send() {
    if (connection_ == nullptr || !connection_->isOnline()) {
        return;
    }
    // Taken before the draft is cleared. Text that may not be sent gives an empty result, and the
    // draft is then left as it is.
    const auto text = NetworkIMRules::toSend(draft_->text());
    if (!text) {
        return;
    }
    // Clearing runs draftChanged at once, so the connection hears that typing has ended before it
    // gets the message.
    draft_->clear();
    connection_->sendIM(split_.key, *text);
}

// Qt sends this again whenever the window is shown anew, for instance after being hidden; the
// opening is reported only for the first.
void NetworkIMWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) {
        return;
    }
    appeared_ = true;
    // Left until the first show because the host is known only when the window has been put in its
    // place; in the constructor, window() could still be this widget.
    hostWindow()->installEventFilter(this);
    conversations_.outsideIMWindowOpened(target_);
    if (connection_ != nullptr) {
        connection_->startConversation(split_.key);
    }
}

// Watches the host because an embedded widget gets no Close event when the window around it
// closes. The event is passed on, not consumed.
bool NetworkIMWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hostWindow() && event->type() == QEvent::Close) {
        closing();
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from the host's Close event and from the destructor, and takes effect once. A window
// that was never shown has reported no opening, so it reports no end either.
void NetworkIMWindow::closing() {
    if (closed_ || !appeared_) {
        return;
    }
    closed_ = true;
    conversations_.outsideIMWindowClosed(target_);
    if (connection_ != nullptr) {
        connection_->conversationClosed(split_.key);
    }
    // The buddy would otherwise see "is typing…" with no end.
    if (!draftEmpty_ && connection_ != nullptr) {
        connection_->setTyping(split_.key, false);
    }
}

} // namespace velmorin
