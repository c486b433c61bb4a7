/*
 * Runs one conversation: builds the header, blocked banner, log, typing line and compose area,
 * then keeps them in step with the session's models. Signals connected in followModels() take one
 * of two main paths: changed lines go to the log and then through linesGrew(), while presence,
 * blocking, typing and connection changes end in refresh(), which works everything out again from
 * the models. Handlers compare with remembered values (key_, shownPresence_, shownBlocked_,
 * buzzCount_ and the like), so news about someone else costs a look-up. Messages, buzzes and
 * typing notices go back out under displayName(). moveTo() takes the window one way from made to
 * shown to closed and tells the conversations model of each step once.
 */
#include "app/im/im_window.hpp"

#include "app/account/account_notices.hpp"
#include "app/account/report_sheet.hpp"
#include "app/appearance/app_style.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/e2e_lock_button.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window_rules.hpp"
#include "app/people/challenge_menu.hpp"
#include "app/people/profile_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "protocol/wire/capability.hpp"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace velmorin {

// key_ is worked out from models_ and buddy_, and buildWidgets() reads models_, defaults_ and
// buddy_, so those members have to be initialised before key_ and ui_. key_ and registered_ may
// differ from the start: a window opened under a name that has since been changed reads its lines
// under the current key but is still registered under the old one, until followRename() brings the
// two together.
IMWindow::IMWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string buddy,
                   QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows),
      buddy_(std::move(buddy)), key_(models_.conversations.currentKey(buddy_)), registered_(buddy_),
      ui_(buildWidgets()) {
    followModels();
    // Buzzes counted before the window was made are taken as the starting point, so the first
    // buzzesChanged() shakes the window for a new buzz and not for old ones.
    const auto buzzes = models_.conversations.buzzes().find(key());
    buzzCount_ = buzzes != models_.conversations.buzzes().end() ? buzzes->second : 0;
    // Fills the log and, through linesGrew() and refresh(), gives the widgets their first names,
    // titles and visibility; buildWidgets() leaves those blank.
    readLines();
}

// Runs while ui_ is still being initialised, so the builders fill the local `ui` they are handed.
// Lambdas made here may use ui_ because they run on later clicks and signals.
IMWindow::Widgets IMWindow::buildWidgets() {
    setObjectName(QStringLiteral("imWindow"));
    SkinDressing::controlInk(*this, SkinSurfaceKind::window);
    Widgets ui{};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTop(ui));

    // refresh() shows and hides this slot around the banner, not the banner itself; the lock in
    // the header is handled the same way through lockSlot.
    ui.blockedSlot = new QWidget(this);
    ui.blockedSlot->setObjectName(QStringLiteral("blockedSlot"));
    auto* blockedRow = new QVBoxLayout(ui.blockedSlot);
    blockedRow->setContentsMargins(0, 0, 0, 0);
    ui.blocked = new BlockedBanner(models_.buddyList, buddy_);
    blockedRow->addWidget(ui.blocked);
    layout->addWidget(ui.blockedSlot);

    // Made before the log, which takes it by reference and needs it for as long as the log lives;
    // both have this window as their parent.
    ui.links = new LinkWarning(this, models_.server);
    ui.log = new ChatLog(defaults_, *ui.links, this);
    ui.log->setOpenAction([this](const IMAction& action) { models_.apps.openApp(action.app, action.url); });
    // The stretch of 1 gives the log the height left over by the other rows, which have no
    // stretch.
    layout->addWidget(ui.log, 1);

    ui.typing = new QLabel(this);
    ui.typing->setObjectName(QStringLiteral("typingLabel"));
    TextStyles::give(*ui.typing, TextRole::caption);
    ui.typing->setForegroundRole(QPalette::PlaceholderText);
    ui.typing->setContentsMargins(8, 0, 8, 0);
    // One line, cut at the window's edge: a long name never widens the window.
    ui.typing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(ui.typing);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    layout->addWidget(buildComposeArea(ui));
    return ui;
}

// The lock and the info button stand over the strip's trailing end.
QWidget* IMWindow::buildTop(Widgets& ui) {
    auto* top = new QWidget(this);
    auto* stack = new QGridLayout(top);
    stack->setContentsMargins(0, 0, 0, 0);
    ui.header = new HeaderStrip(QString(), std::nullopt, top);
    // "Idle for 5 minutes" counts on while the window shows it.
    ScreenClock::follow(*ui.header, ScreenClock::Cadence::minute, [this] { refreshHeader(); });
    ui.header->setObjectName(QStringLiteral("imHeader"));
    stack->addWidget(ui.header, 0, 0);
    auto* trailingRow = new QWidget(top);
    auto* trailing = new QHBoxLayout(trailingRow);
    trailing->setContentsMargins(0, 0, 10, 0);
    // The lock keeps its own gap, so that no lock leaves no space.
    trailing->setSpacing(0);
    // The row shares cell (0, 0) with the header strip, so it lies over the strip instead of
    // taking width from it. keepClearOf() below tells the strip which widget its text has to
    // avoid.
    stack->addWidget(trailingRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    ui.lockSlot = new QWidget(trailingRow);
    ui.lockSlot->setObjectName(QStringLiteral("lockSlot"));
    auto* lockRow = new QHBoxLayout(ui.lockSlot);
    lockRow->setContentsMargins(0, 0, 0, 0);
    // Made without a name; refresh() gives it the current one, and does so again after a rename.
    ui.lock = new E2ELockButton(models_.encryption, std::string(), ui.lockSlot);
    ui.lock->setTrailingGap(8);
    lockRow->addWidget(ui.lock);
    trailing->addWidget(ui.lockSlot);
    ui.info = new QToolButton(trailingRow);
    ui.info->setObjectName(QStringLiteral("infoButton"));
    ui.info->setAutoRaise(true);
    ui.info->setIcon(Symbols::icon("info.circle", Qt::white));
    ui.info->setIconSize(QSize(20, 20));
    AppStyle::withoutMenuArrow(*ui.info);
    ui.info->setToolTip(QStringLiteral("Get Info (hold to block, warn, or report)"));
    ui.info->setAccessibleName(QStringLiteral("Get Info"));
    ui.menu = new QMenu(ui.info);
    ui.menu->setObjectName(QStringLiteral("infoMenu"));
    ui.info->setMenu(ui.menu);
    // A click opens the profile; holding the button opens the menu.
    ui.info->setPopupMode(QToolButton::DelayedPopup);
    connect(ui.info, &QToolButton::clicked, this, [this] { openInfo(); });
    // The menu is filled each time it is about to open, so its items match the name, the block
    // state and the server's abilities at that moment.
    connect(ui.menu, &QMenu::aboutToShow, this, &IMWindow::fillMenu);
    trailing->addWidget(ui.info);
    ui.header->keepClearOf(*trailingRow);
    return top;
}

// The compose field has to stay a direct child of this area: refresh() disables the area through
// the field's parentWidget() when the buddy is blocked, which takes the buzz button and the line
// under the field with it.
QWidget* IMWindow::buildComposeArea(Widgets& ui) {
    auto* composeArea = new QWidget(this);
    composeArea->setObjectName(QStringLiteral("composeArea"));
    auto* composeLayout = new QVBoxLayout(composeArea);
    composeLayout->setContentsMargins(8, 8, 8, 8);
    ui.compose = new ComposeField(defaults_, qs(IMWindowRules::prompt), composeArea);
    // Return and the Send button both end in send(). The field holds Return back while sending is
    // closed, and send() checks again for both.
    ui.compose->setOnSubmit([this] { send(); });
    ui.buzz = new QToolButton(ui.compose);
    ui.buzz->setObjectName(QStringLiteral("buzzButton"));
    ui.buzz->setAutoRaise(true);
    ui.buzz->setText(QStringLiteral("\U0001F514"));
    ui.buzz->setToolTip(QStringLiteral("Buzz! (shakes their window)"));
    ui.buzz->setAccessibleName(QStringLiteral("Buzz"));
    connect(ui.buzz, &QToolButton::clicked, this, [this] { models_.conversations.buzz(displayName()); });
    ui.send = new QPushButton(QStringLiteral("Send"), ui.compose);
    ui.send->setObjectName(QStringLiteral("sendButton"));
    connect(ui.send, &QPushButton::clicked, this, &IMWindow::send);
    ui.compose->addTrailing(ui.buzz);
    // Added through addSend() and not addTrailing(), so the field itself greys the button on an
    // empty draft or a refusal. The buzz button is a plain trailing control, greyed by refresh().
    ui.compose->addSend(ui.send);
    // With sessionAnswers the field stays open while reconnecting, because a message sent then
    // gets its answer as a line in the conversation. send() and refresh() both allow for this
    // state.
    ui.compose->followConnection(models_.connection, ComposeField::WhileReconnecting::sessionAnswers);
    composeLayout->addWidget(ui.compose);
    ui.buzzNotYet = GreyReason::line(composeArea);
    ui.buzzNotYet->setObjectName(QStringLiteral("buzzNotYet"));
    composeLayout->addWidget(ui.buzzNotYet);
    connect(ui.compose, &ComposeField::draftChanged, this, &IMWindow::draftChanged);
    return composeArea;
}

// What concerns this conversation and this buddy is read again when the models announce it; another
// conversation's lines or another buddy's presence leave the window alone.
void IMWindow::followModels() {
    // Signals that name a buddy or conversation go to handlers that compare the name with key().
    // Those for the whole list carry no name that is used here, so their handlers compare what
    // this window last showed with what the models say now.
    BuddyList& buddies = models_.buddyList;
    connect(&buddies, &BuddyList::buddiesChanged, this, &IMWindow::wholeListChanged);
    connect(&buddies, &BuddyList::numbersChanged, this, &IMWindow::wholeListChanged);
    connect(&buddies, &BuddyList::blockedChanged, this, &IMWindow::blockedChanged);
    connect(&buddies, &BuddyList::buddyChanged, this, &IMWindow::buddyChanged);
    connect(&buddies, &BuddyList::numberChanged, this, &IMWindow::buddyChanged);
    Conversations& talks = models_.conversations;
    connect(&talks, &Conversations::typingChanged, this, &IMWindow::refresh);
    // Three signals share buddyChanged(), as each names one buddy and the answer is the same: a
    // full refresh() if it is this one.
    connect(&talks, &Conversations::peerTypingChanged, this, &IMWindow::buddyChanged);
    connect(&talks, &Conversations::renamedKeysChanged, this, &IMWindow::followRename);
    connect(&models_.account, &Account::screenNameChanged, this, &IMWindow::refresh);
    connect(&talks, &Conversations::conversationsChanged, this, &IMWindow::readLines);
    connect(&talks, &Conversations::linesAppended, this, &IMWindow::linesAppended);
    connect(&talks, &Conversations::linesChanged, this, &IMWindow::linesChanged);
    connect(&talks, &Conversations::linesReplaced, this, &IMWindow::conversationChanged);
    connect(&talks, &Conversations::conversationAdded, this, &IMWindow::conversationChanged);
    connect(&talks, &Conversations::conversationRemoved, this, &IMWindow::conversationChanged);
    connect(&talks, &Conversations::buzzesChanged, this, &IMWindow::buzzesChanged);
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &IMWindow::refresh);
}

// States go forward, never back: a repeated show or a close followed by the destructor finds next
// <= lifecycle_ and does nothing, so each notice to the conversations model goes out once.
void IMWindow::moveTo(Lifecycle next) {
    // A window never shown has nothing to close: it told no one it opened.
    if (next <= lifecycle_ || (next == Lifecycle::closed && lifecycle_ == Lifecycle::made)) {
        return;
    }
    // Set before the calls below, so that handlers which test lifecycle_ see the new state if one
    // of those calls sets off a signal.
    lifecycle_ = next;
    switch (next) {
    case Lifecycle::made:
        break;
    case Lifecycle::shown:
        // The filter goes on at the first show, when the window this widget has been placed in is
        // known. It brings the activation and close events that eventFilter() acts on.
        hostWindow()->installEventFilter(this);
        models_.conversations.startConversation(key());
        // Opened under registered_, the same name that imWindowMoved() and imWindowClosed() give
        // later, so the three notices match up even when key() is already another name.
        models_.conversations.imWindowOpened(registered_);
        models_.conversations.markRead(key());
        refresh();
        break;
    case Lifecycle::closed:
        // The other member would otherwise see "is typing…" with no end.
        if (typingNotice_.stopsOnClose()) {
            // Sent when the last notice told the other member that typing was going on, as
            // typingNotice_ remembers it.
            models_.conversations.sendTyping(displayName(), false);
        }
        models_.conversations.imWindowClosed(registered_);
        break;
    }
}

// Covers a window destroyed without a close event; after one, moveTo() returns at once. The
// closing notices go out from here, so the conversations model has to outlive the window.
IMWindow::~IMWindow() {
    moveTo(Lifecycle::closed);
}

std::string IMWindow::key() const {
    return key_;
}

// Gives no presence when the list has none under this key, or when both account numbers are known
// and differ. If the list entry has number 12 and the conversation is with 15, the result is
// empty; if either number is missing, the entry is kept, as nothing speaks against it.
std::optional<Presence> IMWindow::presence() const {
    const Buddies& buddies = models_.buddyList.buddies();
    const auto found = buddies.find(key());
    if (found == buddies.end()) {
        return std::nullopt;
    }
    // A presence under this name from another account than the one the conversation is with now is
    // someone else's: its number and status are not this window's.
    const std::optional<int64_t> holder = models_.buddyList.number(key());
    if (holder && found->second.number && *found->second.number != *holder) {
        return std::nullopt;
    }
    return found->second;
}

// Spells the name from the presence, the conversation's lines and a fallback. Without a rename the
// fallback is shownName_, which refresh() sets from this method's own result, so the last spelling
// shown is still there to fall back on when a presence goes away.
std::string IMWindow::displayName() const {
    const std::string current = key();
    // A stranger renamed before writing again is spelt as the rename gave the name.
    const std::optional<std::string> renamed = models_.conversations.renamedName(current);
    return IMWindowRules::displayName(current, presence(), models_.conversations.linesOf(current),
                                      renamed.value_or(shownName_));
}

// The top-level window this widget stands in, or the widget itself when it has no parent window.
// Titles, activation, shaking and modal sheets belong to that window.
QWidget* IMWindow::hostWindow() const {
    return window() != this ? window() : const_cast<IMWindow*>(this);
}

void IMWindow::refresh() {
    // These two are what wholeListChanged() compares with later. Each refresh has to store them,
    // or a change already shown would be taken for news, or news for something already shown.
    shownPresence_ = presence();
    shownNumber_ = models_.buddyList.number(key());
    refreshHeader();
    const std::string name = displayName();
    // Stored after displayName() has been read, because that call may fall back on the earlier
    // value.
    shownName_ = name;
    const bool blocked = models_.buddyList.isBlocked(name);
    shownBlocked_ = blocked;
    ui_.blockedSlot->setVisible(blocked);
    ui_.blocked->setName(name);
    ui_.compose->parentWidget()->setEnabled(!blocked);
    const bool typing = models_.conversations.typing().contains(key());
    ui_.typing->setVisible(typing);
    PlainByDefault::setMixedText(*ui_.typing, Sentence::of("%1 is typing\u2026", {name}));
    const std::optional<Presence> buddy = presence();
    // A buzz goes only while signed on; at any other time it would go nowhere without a word.
    const std::optional<Sentence> noBuzz =
        IMWindowRules::buzzNotYet(name, buddy && buddy->status == Status::offline,
                                  ConnectionStatus::sendRefusal(models_.connection.state()));
    // While reconnecting, refusal() is empty, since the field was told the session answers, yet
    // sendRefusal() may still give a reason against a buzz. That reason then gets its own line
    // through the other branch, as does a buddy who is offline.
    if (const std::optional<Sentence> composeWhy = ui_.compose->refusal(); composeWhy && noBuzz) {
        // The compose row's line under the field says it already, in the same words.
        GreyReason::show(*ui_.buzzNotYet, std::nullopt);
        GreyReason::saidElsewhere(*ui_.buzz, *composeWhy);
    } else {
        GreyReason::apply(*ui_.buzz, *ui_.buzzNotYet, noBuzz);
    }
    ui_.lock->setName(name);
    ui_.lockSlot->setVisible(!models_.operators.isHost(name));
    ui_.log->setMe(models_.account.screenName());
    const Sentence title = Sentence::outside(name) + Sentence::words(IMWindowRules::titleSuffix);
    setWindowTitle(PlainText::title(title));
    // Set on both, as this widget may stand inside another window; when it is its own window the
    // two calls reach the same widget.
    hostWindow()->setWindowTitle(PlainText::title(title));
}

// Kept apart from refresh() so that the minute clock can bring the idle time up to date without
// touching the rest of the window.
void IMWindow::refreshHeader() {
    const std::string name = displayName();
    const std::optional<Presence> buddy = presence();
    std::optional<int64_t> number = buddy ? buddy->number : std::nullopt;
    // A buddy who has no presence, or one without a number, may still have a number known for the
    // conversation, and the title uses that.
    if (!number) {
        number = models_.buddyList.number(key());
    }
    ui_.header->setTitle(IMWindowRules::title(name, number));
    if (models_.operators.isHost(name)) {
        ui_.header->setSubtitle(qs(IMWindowRules::hostSubtitle));
    } else if (buddy) {
        ui_.header->setSubtitle(OutsideText::shownSentence(IMWindowRules::statusText(*buddy)));
    } else {
        ui_.header->setSubtitle(std::nullopt);
    }
}

void IMWindow::openInfo() {
    // The server gives a profile by name, so it is the listed holder's: a conversation an identity
    // check turned to another account shows that account's, by its number.
    const auto listed = models_.buddyList.buddies().find(key());
    const std::optional<int64_t> talkingTo = models_.buddyList.number(key());
    // The numbers have to be both known and different. With 12 listed and 15 in the conversation
    // the profile of 15 opens by number; with either one missing the name is used.
    if (listed != models_.buddyList.buddies().end() && listed->second.number && talkingTo &&
        *listed->second.number != *talkingTo) {
        windows_.open("profile", ProfileRules::numberKey(*talkingTo));
        return;
    }
    windows_.open("profile", displayName());
}

void IMWindow::fillMenu() {
    ui_.menu->clear();
    const std::string name = displayName();
    // Each item is a sentence around the name, cut on its own: a long name leaves the item's words whole.
    const auto item = [&name](std::string_view pattern) {
        return PlainText::command(Sentence::of(pattern, {name}));
    };
    ui_.menu->addAction(QStringLiteral("Get Info"), this, [this] { openInfo(); });
    // Blocking, warning, reporting and challenging go by the name, which reaches whoever it leads to: in
    // a conversation with another account they would reach the buddy instead, so they say why.
    const auto byName = [this](std::function<void()> act) {
        return [this, act = std::move(act)] {
            if (const std::optional<std::string> refusal =
                    models_.conversations.byNameRefusal(displayName())) {
                models_.conversations.note(displayName(), Sentence::words(*refusal));
                return;
            }
            act();
        };
    };
    // The service's own account plays no games.
    if (!models_.operators.isHost(name)) {
        Apps& apps = models_.apps;
        // Whether the server supports challenges goes into the menu's rules along with the games
        // on offer; if nothing comes back, no item is added.
        const bool offered = models_.connection.serverSupports(Capability::challenges);
        if (const std::optional<MenuItem> challenge = ChallengeMenu::submenu(
                ChallengeRules::menu(apps.challengeGamesOffered(), offered),
                [&apps, name, byName](const AppInfo& app, const AppGame& game, bool rated) {
                    // The wrapper is made and called on the spot: the submenu passes its choice as
                    // arguments, while byName() takes an action without any.
                    byName([&apps, name, app, game, rated] { apps.challenge(name, app, game, rated); })();
                })) {
            fill(*ui_.menu, {*challenge});
        }
    }
    ui_.menu->addSeparator();
    if (models_.buddyList.isBlocked(name)) {
        ui_.menu->addAction(item("Unblock %1"), this,
                            byName([this] { models_.buddyList.unblock(displayName()); }));
    } else {
        ui_.menu->addAction(item("Block %1"), this,
                            byName([this] { models_.buddyList.block(displayName()); }));
    }
    if (models_.buddyList.canWarn()) {
        ui_.menu->addAction(item("Warn %1\u2026"), this, byName([this] { confirmWarning(); }));
    }
    // The evidence is gathered when the item is chosen, so it holds the conversation's lines as
    // they are then.
    ui_.menu->addAction(item("Report %1\u2026"), this, byName([this] {
                            report(ReportTarget{.name = displayName(),
                                                .evidence = models_.conversations.evidence(
                                                    key(), Conversations::evidenceLines),
                                                .source = std::string(IMWindowRules::reportSource)});
                        }));
}

// One report sheet at a time. Asking again for the target already being reported leaves the open
// sheet, and what was typed in it, alone; another target replaces the sheet.
void IMWindow::report(ReportTarget target) {
    if (reportSheet_ && reporting_ && reporting_->id() == target.id()) {
        return;
    }
    if (reportSheet_) {
        // Cut off before closing, so that the old sheet's finished signal cannot reset reporting_,
        // which is about to hold the new target.
        reportSheet_->disconnect(this);
        reportSheet_->close();
    }
    // Copied here because the next line moves `target` into the sheet.
    reporting_ = target;
    reportSheet_ = new ReportSheet(models_.buddyList, models_.operators, std::move(target), hostWindow());
    reportSheet_->setAttribute(Qt::WA_DeleteOnClose);
    reportSheet_->setWindowModality(Qt::WindowModal);
    // Once the sheet is finished nothing is being reported, so the same target can be reported
    // again.
    connect(reportSheet_, &QDialog::finished, this, [this] { reporting_.reset(); });
    reportSheet_->open();
}

void IMWindow::confirmWarning() {
    const std::string name = displayName();
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("warnDialog"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PlainText::setText(*dialog, Sentence::of("Warn %1?", {name}));
    dialog->setInformativeText(qs(IMWindowRules::warnMessage));
    QPushButton* named = dialog->addButton(QStringLiteral("Warn"), QMessageBox::AcceptRole);
    QPushButton* anonymous = dialog->addButton(QStringLiteral("Warn Anonymously"), QMessageBox::AcceptRole);
    dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Both warning buttons have the accept role, so the role cannot tell them apart and the
    // buttons are compared by pointer. Cancel matches neither and nothing is sent.
    connect(dialog, &QMessageBox::buttonClicked, this, [this, named, anonymous](QAbstractButton* button) {
        if (button != named && button != anonymous) {
            return;
        }
        // The answer may come after this window has been destroyed; the guarded pointer is then
        // null and the result is dropped.
        const QPointer<IMWindow> self(this);
        models_.buddyList.warn(displayName(), button == anonymous, [self](const Sentence& result) {
            if (self) {
                self->showWarnResult(result);
            }
        });
    });
    warnDialog_ = dialog;
    dialog->open();
}

void IMWindow::showWarnResult(const Sentence& result) {
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("warnResult"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    PlainText::setText(*alert, result);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    warnResult_ = alert;
    alert->open();
}

// Serves both the Send button and Return. The draft is cleared after the message, note or buzz has
// been handed over, since the spans are read from the field until then.
void IMWindow::send() {
    const std::string draft = ui_.compose->draft();
    if (draft.empty() || !ui_.compose->canSend()) {
        return;
    }
    if (IMWindowRules::isBuzzCommand(draft)) {
        // Past the check above, a refusal can still be found here in one case: while reconnecting,
        // when the field stays open but the connection gives a reason against sending.
        if (const std::optional<std::string_view> refusal =
                ConnectionStatus::sendRefusal(models_.connection.state())) {
            // The session drops a buzz it can't send: the conversation says why.
            models_.conversations.note(displayName(), Sentence::words(*refusal));
        } else {
            models_.conversations.buzz(displayName());
        }
    } else {
        models_.conversations.sendIM(displayName(), draft, ui_.compose->spans());
    }
    ui_.compose->setDraft({}, {});
    // Ends the typing notice for the emptied draft. If the field has already announced the change,
    // draftEmpty_ matches and this call does nothing.
    draftChanged();
}

// Acts when the draft goes between empty and not empty: from nothing to "h" may send a typing
// notice, from "h" to "hi" does not. typingNotice_ has the last word on whether one goes out.
void IMWindow::draftChanged() {
    const bool empty = ui_.compose->draft().empty();
    if (empty != draftEmpty_) {
        draftEmpty_ = empty;
        if (typingNotice_.changed(!empty)) {
            models_.conversations.sendTyping(displayName(), !empty);
        }
    }
}

void IMWindow::readLines() {
    ui_.log->setLines(models_.conversations.linesOf(key()));
    linesGrew();
}

void IMWindow::followRename() {
    const std::string before = key();
    // Looked up from the present key and not from buddy_, so a second rename carries on from the
    // first: a window that went from "ann" to "bea" asks next about "bea".
    key_ = models_.conversations.currentKey(key_);
    // A window that had the new name stays open, found under none (WindowRegistry::rekey).
    if (const std::string now = key(); now != registered_) {
        windows_.rekey("im", registered_, now);
        // The window opens again after a restart under the name it shows now.
        if (lifecycle_ == Lifecycle::shown) {
            models_.conversations.imWindowMoved(registered_, now);
        }
        // Updated last, because both calls above need the old name as well as the new one.
        registered_ = now;
    }
    // Another member's rename leaves these lines as they were: a flood of renames costs each window a
    // look-up, not a reading of its lines. Lines that moved into this conversation say so themselves.
    if (key() != before) {
        readLines();
    }
}

void IMWindow::linesAppended(const std::string& key, int first, int last) {
    if (key == this->key()) {
        // The log is given the conversation's full lines with the range that is new, so it need
        // not be set afresh as in readLines().
        ui_.log->linesAppended(models_.conversations.linesOf(key), first, last);
        linesGrew();
    }
}

void IMWindow::linesChanged(const std::string& key, int first, int last) {
    if (key == this->key()) {
        ui_.log->linesChanged(models_.conversations.linesOf(key), first, last);
        linesGrew();
    }
}

void IMWindow::conversationChanged(const std::string& key) {
    if (key == this->key()) {
        readLines();
    }
}

void IMWindow::buddyChanged(const std::string& key) {
    if (key == this->key()) {
        refresh();
    }
}

// Goes by what is on show: a change to the list that leaves this buddy's presence and number as
// they were costs two look-ups and no refresh.
void IMWindow::wholeListChanged() {
    if (presence() != shownPresence_ || models_.buddyList.number(key()) != shownNumber_) {
        refresh();
    }
}

void IMWindow::blockedChanged() {
    if (models_.buddyList.isBlocked(displayName()) != shownBlocked_) {
        refresh();
    }
}

// Called after each change to the log. Lines changed in place leave the count as it was and mark
// nothing read; a different count marks the conversation read, provided its window has been shown
// and is the active one.
void IMWindow::linesGrew() {
    const std::size_t count = ui_.log->model().lines().size();
    if (count != lineCount_) {
        lineCount_ = count;
        if (lifecycle_ >= Lifecycle::shown && hostWindow()->isActiveWindow()) {
            models_.conversations.markRead(key());
        }
    }
    // Refreshed even when the count is the same, because displayName() also reads the lines and
    // may now spell the name differently.
    refresh();
}

void IMWindow::buzzesChanged() {
    const auto found = models_.conversations.buzzes().find(key());
    const int64_t count = found != models_.conversations.buzzes().end() ? found->second : 0;
    if (count != buzzCount_) {
        // Stored even before the window is shown, so a buzz that came earlier does not shake it at
        // some later, unrelated change.
        buzzCount_ = count;
        if (lifecycle_ >= Lifecycle::shown) {
            shake(hostWindow());
        }
    }
}

void IMWindow::shake(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("xcb") && platform != QStringLiteral("offscreen")) {
        // This window system does not let a window move itself.
        QApplication::alert(window);
        window->raise();
        return;
    }
    // Each step moves to the origin plus its own offset, not on from where the last step ended, so
    // a late or skipped step adds no drift. From x = 400, an offset of 8 gives 408 whatever came
    // before; y stays as it was.
    const QPoint origin = window->pos();
    // To the front without taking the focus.
    window->raise();
    const QPointer<QWidget> held(window);
    for (std::size_t i = 0; i < IMWindowRules::shakeOffsets.size(); ++i) {
        // Step i waits i times the step length, so all the timers are started at once and fire in
        // turn. With the window as their context, those still waiting are dropped when it is
        // destroyed.
        QTimer::singleShot(static_cast<int>(i) * IMWindowRules::shakeStepMilliseconds, window,
                           [held, origin, i] {
                               // Moving a window the member minimized meanwhile would bring it back, with the
                               // keys.
                               if (held && !held->isMinimized()) {
                                   held->move(origin.x() + IMWindowRules::shakeOffsets[i], origin.y());
                               }
                           });
    }
}

// Show events come again, for instance when a hidden window returns; moveTo() ignores the later
// ones, so the conversation is opened once.
void IMWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    moveTo(Lifecycle::shown);
}

bool IMWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hostWindow()) {
        // Coming forward counts as having read what arrived while the window was in the
        // background, when linesGrew() left it unread.
        if (event->type() == QEvent::WindowActivate && lifecycle_ >= Lifecycle::shown) {
            models_.conversations.markRead(key());
        } else if (event->type() == QEvent::Close) {
            moveTo(Lifecycle::closed);
        }
    }
    // The events are watched and passed on, so the window still handles its own activation and
    // closing.
    return QWidget::eventFilter(watched, event);
}

} // namespace velmorin
