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
#include "app/widgets/header_strip.hpp"
#include "app/widgets/link_warning.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/screen_clock.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"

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

IMWindow::IMWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string buddy, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows), buddy_(std::move(buddy)),
      key_(models_.conversations.currentKey(buddy_)), registered_(buddy_) {
    setObjectName(QStringLiteral("imWindow"));
    SkinDressing::controlInk(*this, SkinSurfaceKind::window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The lock and the info button stand over the strip's trailing end.
    auto* top = new QWidget(this);
    auto* stack = new QGridLayout(top);
    stack->setContentsMargins(0, 0, 0, 0);
    header_ = new HeaderStrip(QString(), std::nullopt, top);
    // "Idle for 5 minutes" counts on while the window shows it.
    ScreenClock::follow(*header_, ScreenClock::Cadence::minute, [this] { refreshHeader(); });
    header_->setObjectName(QStringLiteral("imHeader"));
    stack->addWidget(header_, 0, 0);
    auto* trailingRow = new QWidget(top);
    auto* trailing = new QHBoxLayout(trailingRow);
    trailing->setContentsMargins(0, 0, 10, 0);
    // The lock keeps its own gap, so that no lock leaves no space.
    trailing->setSpacing(0);
    stack->addWidget(trailingRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    lockSlot_ = new QWidget(trailingRow);
    lockSlot_->setObjectName(QStringLiteral("lockSlot"));
    auto* lockRow = new QHBoxLayout(lockSlot_);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lock_ = new E2ELockButton(models_.encryption, std::string(), lockSlot_);
    lock_->setTrailingGap(8);
    lockRow->addWidget(lock_);
    trailing->addWidget(lockSlot_);
    info_ = new QToolButton(trailingRow);
    info_->setObjectName(QStringLiteral("infoButton"));
    info_->setAutoRaise(true);
    info_->setIcon(Symbols::icon("info.circle", Qt::white));
    info_->setIconSize(QSize(20, 20));
    AppStyle::withoutMenuArrow(*info_);
    info_->setToolTip(QStringLiteral("Get Info (hold to block, warn, or report)"));
    info_->setAccessibleName(QStringLiteral("Get Info"));
    menu_ = new QMenu(info_);
    menu_->setObjectName(QStringLiteral("infoMenu"));
    info_->setMenu(menu_);
    // A click opens the profile; holding the button opens the menu.
    info_->setPopupMode(QToolButton::DelayedPopup);
    connect(info_, &QToolButton::clicked, this, [this] { openInfo(); });
    connect(menu_, &QMenu::aboutToShow, this, &IMWindow::fillMenu);
    trailing->addWidget(info_);
    header_->keepClearOf(*trailingRow);
    layout->addWidget(top);

    blockedSlot_ = new QWidget(this);
    blockedSlot_->setObjectName(QStringLiteral("blockedSlot"));
    auto* blockedRow = new QVBoxLayout(blockedSlot_);
    blockedRow->setContentsMargins(0, 0, 0, 0);
    blocked_ = new BlockedBanner(models_.buddyList, buddy_);
    blockedRow->addWidget(blocked_);
    layout->addWidget(blockedSlot_);

    links_ = new LinkWarning(this, models_.server);
    log_ = new ChatLog(defaults_, *links_, this);
    log_->setOpenAction([this](const IMAction& action) { models_.apps.openApp(action.app, action.url); });
    layout->addWidget(log_, 1);

    typing_ = new QLabel(this);
    typing_->setObjectName(QStringLiteral("typingLabel"));
    TextStyles::give(*typing_, TextRole::caption);
    typing_->setForegroundRole(QPalette::PlaceholderText);
    typing_->setContentsMargins(8, 0, 8, 0);
    // One line, cut at the window's edge: a long name never widens the window.
    typing_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(typing_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto* composeArea = new QWidget(this);
    composeArea->setObjectName(QStringLiteral("composeArea"));
    auto* composeLayout = new QVBoxLayout(composeArea);
    composeLayout->setContentsMargins(8, 8, 8, 8);
    compose_ = new ComposeField(defaults_, qs(IMWindowRules::prompt), composeArea);
    compose_->setOnSubmit([this] { send(); });
    buzz_ = new QToolButton(compose_);
    buzz_->setObjectName(QStringLiteral("buzzButton"));
    buzz_->setAutoRaise(true);
    buzz_->setText(QStringLiteral("\U0001F514"));
    buzz_->setToolTip(QStringLiteral("Buzz! (shakes their window)"));
    buzz_->setAccessibleName(QStringLiteral("Buzz"));
    connect(buzz_, &QToolButton::clicked, this, [this] { models_.conversations.buzz(displayName()); });
    send_ = new QPushButton(QStringLiteral("Send"), compose_);
    send_->setObjectName(QStringLiteral("sendButton"));
    connect(send_, &QPushButton::clicked, this, &IMWindow::send);
    compose_->addTrailing(buzz_);
    compose_->addTrailing(send_);
    composeLayout->addWidget(compose_);
    layout->addWidget(composeArea);
    connect(compose_, &ComposeField::draftChanged, this, &IMWindow::draftChanged);

    // What concerns this conversation and this buddy is read again when the models announce it;
    // another conversation's lines or another buddy's presence leave the window alone.
    BuddyList& buddies = models_.buddyList;
    for (const auto signal : {&BuddyList::buddiesChanged, &BuddyList::numbersChanged}) {
        connect(&buddies, signal, this, &IMWindow::refresh);
    }
    // Someone else blocked or unblocked leaves the window alone.
    connect(&buddies, &BuddyList::blockedChanged, this, [this] {
        if (models_.buddyList.isBlocked(displayName()) != shownBlocked_) {
            refresh();
        }
    });
    for (const auto signal : {&BuddyList::buddyChanged, &BuddyList::numberChanged}) {
        connect(&buddies, signal, this, &IMWindow::buddyChanged);
    }
    Conversations& talks = models_.conversations;
    connect(&talks, &Conversations::typingChanged, this, &IMWindow::refresh);
    connect(&talks, &Conversations::peerTypingChanged, this, &IMWindow::buddyChanged);
    connect(&talks, &Conversations::renamedKeysChanged, this, &IMWindow::followRename);
    connect(&models_.account, &Account::screenNameChanged, this, &IMWindow::refresh);
    connect(&talks, &Conversations::conversationsChanged, this, &IMWindow::readLines);
    connect(&talks, &Conversations::linesAppended, this, &IMWindow::linesAppended);
    connect(&talks, &Conversations::linesChanged, this, &IMWindow::linesChanged);
    for (const auto signal : {&Conversations::linesReplaced, &Conversations::conversationAdded,
                              &Conversations::conversationRemoved}) {
        connect(&talks, signal, this, &IMWindow::conversationChanged);
    }
    connect(&talks, &Conversations::buzzesChanged, this, &IMWindow::buzzesChanged);

    const auto buzzes = models_.conversations.buzzes().find(key());
    buzzCount_ = buzzes != models_.conversations.buzzes().end() ? buzzes->second : 0;
    readLines();
}

IMWindow::~IMWindow() { closing(); }

std::string IMWindow::key() const { return key_; }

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

std::string IMWindow::displayName() const {
    const std::string current = key();
    // A stranger renamed before writing again is spelt as the rename gave the name.
    const std::optional<std::string> renamed = models_.conversations.renamedName(current);
    return IMWindowRules::displayName(current, presence(), models_.conversations.linesOf(current),
                                      renamed.value_or(shownName_));
}

QWidget* IMWindow::hostWindow() const { return window() != this ? window() : const_cast<IMWindow*>(this); }

void IMWindow::refresh() {
    refreshHeader();
    const std::string name = displayName();
    shownName_ = name;
    const bool blocked = models_.buddyList.isBlocked(name);
    shownBlocked_ = blocked;
    blockedSlot_->setVisible(blocked);
    blocked_->setName(name);
    compose_->parentWidget()->setEnabled(!blocked);
    const bool typing = models_.conversations.typing().contains(key());
    typing_->setVisible(typing);
    PlainByDefault::setMixedText(*typing_, {{qs(name)}, OutsideText::words(QStringLiteral(" is typing\u2026"))});
    const std::optional<Presence> buddy = presence();
    buzz_->setEnabled(!(buddy && buddy->status == Status::offline));
    send_->setEnabled(!compose_->draft().empty());
    lock_->setName(name);
    lockSlot_->setVisible(!models_.operators.isHost(name));
    log_->setMe(models_.account.screenName());
    const OutsideText::Sentence title = OutsideText::Sentence().outside(name).words(IMWindowRules::titleSuffix);
    setWindowTitle(PlainText::title(title));
    hostWindow()->setWindowTitle(PlainText::title(title));
}

void IMWindow::refreshHeader() {
    const std::string name = displayName();
    const std::optional<Presence> buddy = presence();
    std::optional<int64_t> number = buddy ? buddy->number : std::nullopt;
    if (!number) {
        number = models_.buddyList.number(key());
    }
    header_->setTitle(IMWindowRules::title(name, number));
    if (models_.operators.isHost(name)) {
        header_->setSubtitle(qs(IMWindowRules::hostSubtitle));
    } else if (buddy) {
        header_->setSubtitle(OutsideText::shownSentence(IMWindowRules::statusText(*buddy)));
    } else {
        header_->setSubtitle(std::nullopt);
    }
}

void IMWindow::openInfo() {
    // The server gives a profile by name, so it is the listed holder's: a conversation an identity
    // check turned to another account shows that account's, by its number.
    const auto listed = models_.buddyList.buddies().find(key());
    const std::optional<int64_t> talkingTo = models_.buddyList.number(key());
    if (listed != models_.buddyList.buddies().end() && listed->second.number && talkingTo &&
        *listed->second.number != *talkingTo) {
        windows_.open("profile", ProfileRules::numberKey(*talkingTo));
        return;
    }
    windows_.open("profile", displayName());
}

void IMWindow::fillMenu() {
    menu_->clear();
    const std::string name = displayName();
    // Each item is a sentence around the name, cut on its own: a long name leaves the item's words whole.
    const auto item = [&name](std::string_view pattern) { return PlainText::command(OutsideText::sentence(pattern, {name})); };
    menu_->addAction(QStringLiteral("Get Info"), this, [this] { openInfo(); });
    // Blocking, warning, reporting and challenging go by the name, which reaches whoever it leads to: in
    // a conversation with another account they would reach the buddy instead, so they say why.
    const auto byName = [this](std::function<void()> act) {
        return [this, act = std::move(act)] {
            if (const std::optional<std::string> refusal = models_.conversations.byNameRefusal(displayName())) {
                models_.conversations.note(displayName(), SystemText::words(*refusal));
                return;
            }
            act();
        };
    };
    // The service's own account plays no games.
    if (!models_.operators.isHost(name)) {
        Apps& apps = models_.apps;
        const bool offered = models_.offersChallenges && models_.offersChallenges();
        if (const std::optional<MenuItem> challenge = ChallengeMenu::submenu(
                ChallengeRules::menu(apps.challengeGamesOffered(), offered),
                [&apps, name, byName](const AppInfo& app, const AppGame& game, bool rated) {
                    byName([&apps, name, app, game, rated] { apps.challenge(name, app, game, rated); })();
                })) {
            fill(*menu_, {*challenge});
        }
    }
    menu_->addSeparator();
    if (models_.buddyList.isBlocked(name)) {
        menu_->addAction(item("Unblock %1"), this, byName([this] { models_.buddyList.unblock(displayName()); }));
    } else {
        menu_->addAction(item("Block %1"), this, byName([this] { models_.buddyList.block(displayName()); }));
    }
    if (models_.buddyList.canWarn()) {
        menu_->addAction(item("Warn %1\u2026"), this, byName([this] { confirmWarning(); }));
    }
    menu_->addAction(item("Report %1\u2026"), this, byName([this] {
        report(ReportTarget{.name = displayName(),
                            .evidence = models_.conversations.evidence(key(), Conversations::evidenceLines),
                            .source = std::string(IMWindowRules::reportSource)});
    }));
}

void IMWindow::report(ReportTarget target) {
    if (reportSheet_ && reporting_ && reporting_->id() == target.id()) {
        return;
    }
    if (reportSheet_) {
        reportSheet_->disconnect(this);
        reportSheet_->close();
    }
    reporting_ = target;
    reportSheet_ = new ReportSheet(models_.buddyList, models_.operators, std::move(target), hostWindow());
    reportSheet_->setAttribute(Qt::WA_DeleteOnClose);
    reportSheet_->setWindowModality(Qt::WindowModal);
    connect(reportSheet_, &QDialog::finished, this, [this] { reporting_.reset(); });
    reportSheet_->open();
}

void IMWindow::confirmWarning() {
    const std::string name = displayName();
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("warnDialog"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PlainText::setText(*dialog, OutsideText::sentence("Warn %1?", {name}));
    dialog->setInformativeText(qs(IMWindowRules::warnMessage));
    QPushButton* named = dialog->addButton(QStringLiteral("Warn"), QMessageBox::AcceptRole);
    QPushButton* anonymous = dialog->addButton(QStringLiteral("Warn Anonymously"), QMessageBox::AcceptRole);
    dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, named, anonymous](QAbstractButton* button) {
        if (button != named && button != anonymous) {
            return;
        }
        const QPointer<IMWindow> self(this);
        models_.buddyList.warn(displayName(), button == anonymous, [self](const SystemText& result) {
            if (self) {
                self->showWarnResult(result);
            }
        });
    });
    warnDialog_ = dialog;
    dialog->open();
}

void IMWindow::showWarnResult(const SystemText& result) {
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("warnResult"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    PlainText::setText(*alert, OutsideText::sentence(result));
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    warnResult_ = alert;
    alert->open();
}

void IMWindow::send() {
    const std::string draft = compose_->draft();
    if (draft.empty()) {
        return;
    }
    if (IMWindowRules::isBuzzCommand(draft)) {
        models_.conversations.buzz(displayName());
    } else {
        models_.conversations.sendIM(displayName(), draft, compose_->spans());
    }
    compose_->setDraft({}, {});
    draftChanged();
}

void IMWindow::draftChanged() {
    const bool empty = compose_->draft().empty();
    send_->setEnabled(!empty);
    if (empty != draftEmpty_) {
        draftEmpty_ = empty;
        if (typingNotice_.changed(!empty)) {
            models_.conversations.sendTyping(displayName(), !empty);
        }
    }
}

void IMWindow::readLines() {
    log_->setLines(models_.conversations.linesOf(key()));
    linesGrew();
}

void IMWindow::followRename() {
    key_ = models_.conversations.currentKey(key_);
    // A window that had the new name stays open, found under none (WindowRegistry::rekey).
    if (const std::string now = key(); now != registered_) {
        windows_.rekey("im", registered_, now);
        // The window opens again after a restart under the name it shows now.
        if (appeared_ && !closed_) {
            models_.conversations.imWindowMoved(registered_, now);
        }
        registered_ = now;
    }
    readLines();
}

void IMWindow::linesAppended(const std::string& key, int first, int last) {
    if (key == this->key()) {
        log_->linesAppended(models_.conversations.linesOf(key), first, last);
        linesGrew();
    }
}

void IMWindow::linesChanged(const std::string& key, int first, int last) {
    if (key == this->key()) {
        log_->linesChanged(models_.conversations.linesOf(key), first, last);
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

void IMWindow::linesGrew() {
    const std::size_t count = log_->model().lines().size();
    if (count != lineCount_) {
        lineCount_ = count;
        if (appeared_ && hostWindow()->isActiveWindow()) {
            models_.conversations.markRead(key());
        }
    }
    refresh();
}

void IMWindow::buzzesChanged() {
    const auto found = models_.conversations.buzzes().find(key());
    const int64_t count = found != models_.conversations.buzzes().end() ? found->second : 0;
    if (count != buzzCount_) {
        buzzCount_ = count;
        if (appeared_) {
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
    const QPoint origin = window->pos();
    // To the front without taking the focus.
    window->raise();
    const QPointer<QWidget> held(window);
    for (std::size_t i = 0; i < IMWindowRules::shakeOffsets.size(); ++i) {
        QTimer::singleShot(static_cast<int>(i) * IMWindowRules::shakeStepMilliseconds, window, [held, origin, i] {
            // Moving a window the member minimized meanwhile would bring it back, with the keys.
            if (held && !held->isMinimized()) {
                held->move(origin.x() + IMWindowRules::shakeOffsets[i], origin.y());
            }
        });
    }
}

void IMWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) {
        return;
    }
    appeared_ = true;
    hostWindow()->installEventFilter(this);
    models_.conversations.startConversation(key());
    models_.conversations.imWindowOpened(registered_);
    models_.conversations.markRead(key());
    refresh();
}

bool IMWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hostWindow()) {
        if (event->type() == QEvent::WindowActivate && appeared_) {
            models_.conversations.markRead(key());
        } else if (event->type() == QEvent::Close) {
            closing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IMWindow::closing() {
    if (closed_ || !appeared_) {
        return;
    }
    closed_ = true;
    // The other member would otherwise see "is typing…" with no end.
    if (typingNotice_.stopsOnClose()) {
        models_.conversations.sendTyping(displayName(), false);
    }
    models_.conversations.imWindowClosed(registered_);
}

} // namespace velmorin
