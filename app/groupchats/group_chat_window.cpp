/*
 * Shows one group chat: its title strip, its log, who is typing, the compose field and the list of
 * people, or a page saying why the chat isn't there. The window keeps only the chat's id and looks
 * the chat up in GroupChats whenever it needs it, as the chat may vanish and come back. Signals
 * from the model lead to refresh, to the log or to the typing line, and sending, muting and
 * inviting go back through the model. The first show and the closing frame the window's life
 * towards the model: it is reported as shown, then as no longer shown, once each.
 */
#include "app/groupchats/group_chat_window.hpp"

#include "app/appearance/skin_dressing.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_menu.hpp"
#include "app/groupchats/group_chat_rules.hpp"
#include "app/groupchats/group_chat_sheets.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_dock.hpp"
#include "app/im/compose_field.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/group_chats.hpp"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace velmorin {
namespace {

// What marks a heading among the members' rows.
constexpr int headingRole = Qt::UserRole + 1;

// A heading's font in the look worn now.
QFont headingFont() {
    // Made afresh at each call, because the caption font changes with the look.
    QFont font = TextStyles::font(TextRole::caption);
    font.setBold(true);
    return font;
}

// A heading among the members: in the secondary ink, never disabled, and never chosen.
QListWidgetItem* sectionItem(QListWidget* list, const QString& title) {
    auto* item = new QListWidgetItem(title, list);
    // With only this flag the row can't be selected, dragged or edited, yet isn't drawn greyed
    // out.
    item->setFlags(Qt::ItemIsEnabled);
    // Lets followListFont tell headings from people when it gives out fonts again.
    item->setData(headingRole, true);
    PaletteRules::mark(*item, PaletteRules::Ink::secondary);
    item->setFont(headingFont());
    return item;
}

} // namespace

// Builds both pages, connects the model and then reads the present state once, since the signals
// tell only of later changes. The pages go in as 0 for the chat and 1 for its absence, the numbers
// refresh uses. The content must be built first, because it makes the dock, the log and the
// compose field that the later steps rely on.
GroupChatWindow::GroupChatWindow(Models models, UserDefaults& defaults, WindowRegistry& windows,
                                 std::string chatID, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows),
      chatID_(std::move(chatID)) {
    setObjectName(QStringLiteral("groupChatWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildContent());
    pages_->addWidget(buildAbsent());
    // Gives the compose area a place on the absent page too, for a draft that outlasts the chat.
    dock_->addBerth(*pages_->widget(1));
    layout->addWidget(pages_);

    GroupChats& chats = models_.groupChats;
    connect(&chats, &GroupChats::groupChatsChanged, this, &GroupChatWindow::refresh);
    for (const auto signal :
         {&GroupChats::groupChatAdded, &GroupChats::groupChatChanged, &GroupChats::groupChatRemoved}) {
        // These three name the chat they concern, so they pass through chatChanged, which drops
        // those of other chats.
        connect(&chats, signal, this, &GroupChatWindow::chatChanged);
    }
    connect(&chats, &GroupChats::groupChatLinesChanged, this, &GroupChatWindow::readLines);
    connect(&chats, &GroupChats::linesReplaced, this, [this](const std::string& id) {
        // The model reports the lines of all its chats; without this check another chat's change
        // would be applied to this log.
        if (id == chatID_) {
            readLines();
        }
    });
    // Appended, inserted and changed lines are handed on as a range, so the log needn't be set
    // anew as in readLines.
    connect(&chats, &GroupChats::linesAppended, this, [this](const std::string& id, int first, int last) {
        if (id == chatID_) {
            log_->linesAppended(models_.groupChats.linesOf(chatID_), first, last);
        }
    });
    connect(&chats, &GroupChats::linesInserted, this, [this](const std::string& id, int first, int last) {
        if (id == chatID_) {
            log_->linesInserted(models_.groupChats.linesOf(chatID_), first, last);
        }
    });
    connect(&chats, &GroupChats::linesChanged, this, [this](const std::string& id, int first, int last) {
        if (id == chatID_) {
            log_->linesChanged(models_.groupChats.linesOf(chatID_), first, last);
        }
    });
    connect(&chats, &GroupChats::groupChatTypersChanged, this, &GroupChatWindow::typingChanged);
    connect(&chats, &GroupChats::typersChanged, this, [this](const std::string& id) {
        if (id == chatID_) {
            typingChanged();
        }
    });
    // The log has to know the member's own name, which refresh passes on.
    connect(&models_.account, &Account::screenNameChanged, this, &GroupChatWindow::refresh);
    // The absent page words its reason by the connection, so a change of state may change the
    // text.
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &GroupChatWindow::refresh);
    readLines();
    refresh();
}

// Covers a window that is destroyed without a Close event. After one, closing() finds its work
// done and returns. The models are still used here, so they must outlive the window.
GroupChatWindow::~GroupChatWindow() {
    closing();
}

// Lays out the chat's page and fills in the members that the other methods use, among them dock_,
// compose_, log_, people_ and menu_. Texts that depend on the chat stay empty until refresh.
QWidget* GroupChatWindow::buildContent() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The menu button stands over the strip's trailing end.
    auto* top = new QWidget(page);
    auto* stack = new QGridLayout(top);
    stack->setContentsMargins(0, 0, 0, 0);
    header_ = new HeaderStrip(QString(), std::nullopt, top);
    header_->setObjectName(QStringLiteral("groupChatHeader"));
    // The strip and the button's holder share cell 0, 0 of the grid, which is what lays one over
    // the other.
    stack->addWidget(header_, 0, 0);
    more_ = new QToolButton(top);
    more_->setObjectName(QStringLiteral("chatMenuButton"));
    more_->setAutoRaise(true);
    more_->setIcon(Symbols::icon("ellipsis.circle", Qt::white));
    more_->setIconSize(QSize(20, 20));
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    more_->setToolTip(QStringLiteral("Invite someone (hold for more)"));
    more_->setAccessibleName(QStringLiteral("Invite someone"));
    menu_ = new CommandMenu(more_);
    menu_->setObjectName(QStringLiteral("groupChatMenu"));
    more_->setMenu(menu_);
    // A click invites; holding the button opens the menu.
    more_->setPopupMode(QToolButton::DelayedPopup);
    connect(more_, &QToolButton::clicked, this, &GroupChatWindow::invite);
    // Filled at each opening and not when the chat changes, so the mute label and the chat's
    // presence are those of the moment.
    connect(menu_, &QMenu::aboutToShow, this, &GroupChatWindow::fillMenu);
    auto* trailing = new QWidget(top);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 10, 0);
    trailingRow->addWidget(more_);
    stack->addWidget(trailing, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Without this a long title would run beneath the button.
    header_->keepClearOf(*trailing);
    layout->addWidget(top);

    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("groupChatSplit"));
    split->setChildrenCollapsible(false);
    auto* talk = new QWidget(split);
    FaceSizes::windowColumn(*talk, 300);
    auto* talkLayout = new QVBoxLayout(talk);
    talkLayout->setContentsMargins(0, 0, 0, 0);
    talkLayout->setSpacing(0);
    // Made before the log, which takes a reference to it.
    links_ = new LinkWarning(this, models_.server);
    log_ = new ChatLog(defaults_, *links_, talk);
    // The stretch gives the log all the spare height, while the typing line and the compose area
    // keep their own.
    talkLayout->addWidget(log_, 1);
    typing_ = new WrappingLabel(QString(), talk);
    typing_->setObjectName(QStringLiteral("typingLabel"));
    typing_->setTextFormat(Qt::PlainText);
    typing_->setWordWrap(true);
    TextStyles::give(*typing_, TextRole::caption);
    typing_->setForegroundRole(QPalette::PlaceholderText);
    typing_->setContentsMargins(8, 0, 8, 0);
    talkLayout->addWidget(typing_);
    auto* divider = new QFrame(talk);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    talkLayout->addWidget(divider);
    auto* composeArea = new QWidget(talk);
    auto* composeLayout = new QVBoxLayout(composeArea);
    composeLayout->setContentsMargins(8, 8, 8, 8);
    compose_ = new ComposeField(defaults_, qs(GroupChatRules::prompt), composeArea);
    // The field's own submit and the Send button both end in send(), so the same checks hold for
    // either.
    compose_->setOnSubmit([this] { send(); });
    send_ = new QPushButton(QStringLiteral("Send"), compose_);
    send_->setObjectName(QStringLiteral("sendButton"));
    connect(send_, &QPushButton::clicked, this, &GroupChatWindow::send);
    compose_->addSend(send_);
    compose_->followConnection(models_.connection, ComposeField::WhileReconnecting::sessionAnswers);
    composeLayout->addWidget(compose_);
    talkLayout->addWidget(composeArea);
    // Takes the compose area together with the layout it sits in; refresh later tells the dock
    // which page is in front.
    dock_ = std::make_unique<ComposeDock>(*composeArea, *talkLayout);
    connect(compose_, &ComposeField::draftChanged, this, &GroupChatWindow::draftChanged);

    people_ = new QListWidget(split);
    people_->setObjectName(QStringLiteral("peopleList"));
    FaceSizes::windowColumn(*people_, 140);
    FaceSizes::hold(*people_, {.maximumWidth = 240});
    people_->setWordWrap(true);
    people_->setItemDelegate(new WrappingItemDelegate(people_, WrappingItemDelegate::nameLines));
    people_->setTextElideMode(Qt::ElideNone);
    // Long names wrap instead, with eliding switched off above, so there is nothing to scroll
    // sideways to.
    people_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    people_->setResizeMode(QListView::Adjust);
    people_->setSelectionMode(QAbstractItemView::NoSelection);
    // A list of people stands on the skin's list surface, as the buddy list does, in the surface's ink:
    // the desktop's white base would show through a cream skin.
    SkinDressing::surfaceBehind(*people_->viewport(), *people_, SkinSurfaceKind::buddyList, SurfaceInk::on);
    // The headings and the envelope are measured from the list's font, which a new look changes.
    people_->installEventFilter(this);
    // The filter hears only of later font changes, so the starting sizes are set by hand.
    followListFont();
    split->addWidget(talk);
    split->addWidget(people_);
    // Extra width goes to the conversation; the list of people keeps the width it has.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({450, 170});
    layout->addWidget(split, 1);
    return page;
}

// Lays out the page shown without a chat. Its reason stays blank here, because refresh chooses it
// by the state of the connection each time.
QWidget* GroupChatWindow::buildAbsent() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("absentPage"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* symbol = new QLabel(page);
    PaletteRules::symbol(*symbol, "person.3", 44, QPalette::PlaceholderText);
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title = new QLabel(qs(GroupChatRules::absentTitle), page);
    title->setObjectName(QStringLiteral("absentTitle"));
    TextStyles::give(*title, TextRole::headline);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* description = new QLabel(page);
    description->setObjectName(QStringLiteral("absentText"));
    absentText_ = description;
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addStretch(1);
    return page;
}

// Looks the chat up anew at each call and gives null while the model doesn't hold it. The pointer
// leads into the model's map, so it is for use at once and not for keeping.
const GroupChat* GroupChatWindow::chat() const {
    const auto found = models_.groupChats.groupChats().find(chatID_);
    return found != models_.groupChats.groupChats().end() ? &found->second : nullptr;
}

GroupChatInviteSheet* GroupChatWindow::inviteSheet() const {
    return inviting_;
}

GroupChatRenameSheet* GroupChatWindow::renameSheet() const {
    return renaming_;
}

// Gives the top-level window this widget sits in, or the widget itself when it stands alone. The
// cast is needed because the method is const while its callers set titles and event filters on the
// result.
QWidget* GroupChatWindow::hostWindow() const {
    return window() != this ? window() : const_cast<GroupChatWindow*>(this);
}

void GroupChatWindow::chatChanged(const std::string& id) {
    if (id == chatID_) {
        refresh();
    }
}

// Brings everything but the lines into step with the model and may be called at any time, as
// repeated calls give the same result. The steps up to the early return are those that matter with
// or without the chat: the page, the refusal to send and the member's own name.
void GroupChatWindow::refresh() {
    const GroupChat* shown = chat();
    // A draft typed in the chat stays in sight while the chat is away, and waits there until it is back.
    dock_->show(*pages_, shown ? 0 : 1, !compose_->draft().empty());
    // Cleared with nullopt as soon as the chat is back, so that a waiting draft can go out again.
    compose_->setOwnRefusal(shown ? std::nullopt
                                  : std::optional(Sentence::words(GroupChatRules::absentSendText)));
    log_->setMe(models_.account.screenName());
    if (!shown) {
        // Reconnecting counts as signed on: a chat missing then is described as left or deleted,
        // not as lost by signing off.
        const bool signedOn = models_.connection.state() == ConnectionStatus::State::signedOn ||
                              models_.connection.state() == ConnectionStatus::State::reconnecting;
        absentText_->setText(qs(GroupChatRules::absentText(signedOn ? GroupChatRules::Absence::leftOrDeleted
                                                                    : GroupChatRules::Absence::signedOff)));
        // The strip, the titles and the list of people keep their last content behind the absent
        // page and are brought up to date when the chat returns.
        return;
    }
    const OutsideWords title = models_.groupChats.title(*shown);
    header_->setTitle(GroupChatRules::markedTitle(title, *shown));
    header_->setSubtitle(qs(GroupChatRules::counts(*shown, GroupChatRules::Invitees::shown)));
    const Sentence windowTitle = GroupChatRules::windowTitle(title);
    setWindowTitle(PlainText::title(windowTitle));
    // The host is a different widget when this one is embedded; when it stands alone, the same
    // title is merely set twice.
    hostWindow()->setWindowTitle(PlainText::title(windowTitle));
    refreshMembers(*shown);
    refreshTyping();
}

void GroupChatWindow::refreshMembers(const GroupChat& chat) {
    // Refresh also runs for changes such as a new title or the mute mark. Rebuilding the list each
    // time would clear every row for nothing, so it is skipped while members and invitees are the
    // same. Before the first build shownPeople_ is empty and nothing is skipped.
    if (shownPeople_ && shownPeople_->first == chat.members && shownPeople_->second == chat.invited) {
        return;
    }
    // Copies, not references, since the model's chat changes beneath them and the next comparison
    // needs the old state.
    shownPeople_.emplace(chat.members, chat.invited);
    people_->clear();
    sectionItem(people_, QStringLiteral("In this chat"));
    for (const GroupChatMember& member : chat.members) {
        const bool online = member.online.value_or(false);
        // The avatar is the member's own text, a piece of its own beside the name.
        const Sentence shown = online ? Sentence::of("%1 %2", {member.avatar, member.name})
                                      : Sentence::of("\U0001F4A4 %1", {member.name});
        auto* item = new QListWidgetItem(OutsideText::shownSentence(shown), people_);
        // The member's number rides along with the row; headings carry none, only their mark under
        // headingRole.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(member.number));
        if (!online) {
            PaletteRules::mark(*item, PaletteRules::Ink::secondary);
        }
    }
    // No heading for an empty list, matching the strip, which then leaves out the invited count.
    if (chat.invited && !chat.invited->empty()) {
        sectionItem(people_, QStringLiteral("Invited"));
        for (const GroupChatMember& member : *chat.invited) {
            auto* item =
                new QListWidgetItem(Symbols::icon("envelope", QPalette::PlaceholderText), QString(), people_);
            item->setData(Qt::DisplayRole, OutsideText::itemText(member.name));
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(member.number));
            PaletteRules::mark(*item, PaletteRules::Ink::secondary);
        }
    }
}

// Puts off the typing line to the next turn of the event loop. If five names arrive in one turn,
// the first queues the timer and the other four find the flag set, so refreshTyping runs once and
// reads all five.
void GroupChatWindow::typingChanged() {
    // A crowd starting to type comes one name at a time; the line is built once for all of them.
    if (!std::exchange(typingQueued_, true)) {
        // With this as the context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Lowered before the line is built, so that a change arriving from then on queues a
            // new turn and isn't lost.
            typingQueued_ = false;
            refreshTyping();
        });
    }
}

// Reads the typers from the model at the moment of the call, so it doesn't matter which signal led
// here. With nobody typing, the label is emptied and hidden and takes up no height.
void GroupChatWindow::refreshTyping() {
    const std::optional<Sentence> line = GroupChatRules::typingLine(models_.groupChats.typersOf(chatID_));
    typing_->setVisible(line.has_value());
    PlainByDefault::setMixedText(*typing_, line.value_or(Sentence()));
}

// Hands the log the whole list of lines. This is for the start and for changes that name no range;
// the narrower signals go to the log directly.
void GroupChatWindow::readLines() {
    log_->setLines(models_.groupChats.linesOf(chatID_));
}

void GroupChatWindow::fillMenu() {
    const GroupChat* shown = chat();
    if (!shown) {
        // The chat can go while the window stays, and the commands of the last opening must not be
        // offered for it.
        menu_->clear();
        return;
    }
    // The chat is open in this very window, so the Open entry is left out and its handler can stay
    // empty.
    GroupChatMenu::fill(*menu_, models_.groupChats, *shown, GroupChatRules::OpenItem::left,
                        {.open = {}, .invite = [this] { invite(); }, .rename = [this] { rename(); }});
}

void GroupChatWindow::invite() {
    const GroupChat* shown = chat();
    // The button still works with a sheet up or the chat gone; this keeps it to one invite sheet
    // at a time, and only for a chat that is there.
    if (!shown || inviting_) {
        return;
    }
    // The sheet takes the chat by value, so it keeps working if the model drops or changes the
    // chat meanwhile.
    inviting_ = new GroupChatInviteSheet(models_.groupChats, models_.buddyList, *shown, this);
    // Returns at once, unlike exec(), so the window goes on taking in lines and changes behind the
    // sheet.
    inviting_->open();
}

void GroupChatWindow::rename() {
    const GroupChat* shown = chat();
    // Kept apart from the invite sheet's check: each kind guards only against a second one of its
    // own.
    if (!shown || renaming_) {
        return;
    }
    renaming_ = new GroupChatRenameSheet(models_.groupChats, *shown, this);
    renaming_->open();
}

// Sends the draft and empties the field. If nothing but white space was typed, or the field can't
// send now, it returns before touching anything, so the draft stays as it was.
void GroupChatWindow::send() {
    const std::optional<GroupChatRules::Outgoing> outgoing =
        GroupChatRules::outgoing(compose_->draft(), compose_->spans());
    if (!outgoing || !compose_->canSend()) {
        return;
    }
    // Goes out before the field is cleared; outgoing holds its own text and spans, so the clearing
    // doesn't touch them.
    models_.groupChats.sendToGroupChat(chatID_, outgoing->text, outgoing->spans);
    compose_->setDraft({}, {});
    // Makes sure the end of typing is noticed. If clearing the field has already led here through
    // the signal, this second call finds draftEmpty_ in step and does nothing.
    draftChanged();
}

// Only the step between empty and not empty counts. Starting from an empty field, typing "h" then
// "hi" and deleting both passes on true at the first letter, nothing at the second and false at
// the end, as far as typingNotice_ lets each through.
void GroupChatWindow::draftChanged() {
    const bool empty = compose_->draft().empty();
    if (empty != draftEmpty_) {
        draftEmpty_ = empty;
        if (typingNotice_.changed(!empty)) {
            models_.groupChats.sendTyping(chatID_, !empty);
        }
    }
}

// Does the work of the first appearance. Qt sends a show event again whenever a hidden window
// comes back, so appeared_ keeps it to one time.
void GroupChatWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) {
        return;
    }
    appeared_ = true;
    // Done here and not in the constructor, because the widget may be put into its host only after
    // it is built.
    hostWindow()->installEventFilter(this);
    // Shown first, so that the history's arrival marks the chat read.
    models_.groupChats.windowShown(chatID_, true);
    models_.groupChats.loadGroupChatHistory(chatID_);
    // Repeated now that the host is known, so that it gets its title too.
    refresh();
}

// Sets again what Qt doesn't derive from the list's font by itself: the icon size and the
// headings, whose own font hides the list's. It runs once while the page is built, when there are
// no rows, and then at each font change.
void GroupChatWindow::followListFont() {
    // The invitees' envelope stands as tall as the members' emoji, not at the list's icon size.
    const int envelope = people_->fontMetrics().ascent();
    people_->setIconSize(QSize(envelope, envelope));
    for (int row = 0; row < people_->count(); ++row) {
        if (QListWidgetItem* item = people_->item(row); item->data(headingRole).toBool()) {
            item->setFont(headingFont());
        }
    }
}

// Watches two objects: the list of people for its font, and the host window for activation and
// closing. It only listens, and passes each event on to the base class.
bool GroupChatWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == people_ && event->type() == QEvent::FontChange) {
        followListFont();
    }
    if (watched == hostWindow()) {
        // Coming to the front counts as reading the chat, but not before the first show has told
        // the model of the window.
        if (event->type() == QEvent::WindowActivate && appeared_) {
            models_.groupChats.markGroupChatRead(chatID_);
        } else if (event->type() == QEvent::Close) {
            closing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes back what the window told the model, at most once, whether the Close event or the
// destructor gets here first. A window that never appeared has nothing to take back.
void GroupChatWindow::closing() {
    if (closed_ || !appeared_) {
        return;
    }
    closed_ = true;
    // The others would otherwise see this member typing with no end.
    if (typingNotice_.stopsOnClose()) {
        models_.groupChats.sendTyping(chatID_, false);
    }
    // The counterpart of the call in showEvent; without it the model would go on taking the chat
    // as being in view.
    models_.groupChats.windowShown(chatID_, false);
}

} // namespace velmorin
