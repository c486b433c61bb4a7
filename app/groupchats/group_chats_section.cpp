#include "app/groupchats/group_chats_section.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/frame/member_request.hpp"
#include "app/groupchats/group_chat_menu.hpp"
#include "app/groupchats/group_chat_rules.hpp"
#include "app/groupchats/group_chat_sheets.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/layout/wrapping_row.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/let_go_note.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/group_chats.hpp"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>

namespace velmorin {
namespace {

// A chat's row: a double click or Return opens it, the context menu holds its commands.
class ChatRow : public QFrame {
public:
    ChatRow(std::function<void()> open, std::function<void(QMenu&)> fillMenu, QWidget* parent)
        : QFrame(parent), open_(std::move(open)), fillMenu_(std::move(fillMenu)) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        open_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            open_();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // Not a nested loop: the row may be made again while its menu is open, and takes the menu with it.
        auto* menu = new CommandMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu_(*menu);
        PopupPlacement::popUp(*menu, event->globalPos());
    }

private:
    std::function<void()> open_;
    std::function<void(QMenu&)> fillMenu_;
};

// The unread count on a capsule of the header's gradient.
class UnreadBadge : public QLabel {
public:
    UnreadBadge(const QString& count, QWidget* parent) : QLabel(count, parent) {
        setContentsMargins(6, 1, 6, 1);
        setAlignment(Qt::AlignCenter);
        // The ink that reads on the whole of the header's gradient, which the capsule is drawn in.
        PaletteRules::ink(*this, [this](const QPalette&) {
            return Theme::current().headerInk(1, 0, 1, Theme::contrastFor(font()));
        });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::current().header(height()));
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// A row's leading emoji as a kept picture, as tall as its title's line: a colour emoji font decodes its
// glyph every time text with it is measured or drawn, and every row is measured and drawn again when one
// chat moves among them. The rows are made again on a new look, so the title's font is the look's.
QLabel* leadingEmoji(const QString& emoji, QWidget* row) {
    QFont font = TextStyles::font(TextRole::body);
    font.setPixelSize(QFontInfo(font).pixelSize());
    const qreal height = QFontMetricsF(font).height();
    auto* label = new QLabel(row);
    EmojiPicture::show(*label, emoji, font, QSizeF(height * 1.25, height));
    label->setAccessibleName(emoji);
    return label;
}

// A row's title is semibold, in the look's body font or the skin's that stands in for it.
void semibold(QFont& font) {
    font.setWeight(QFont::DemiBold);
}

// The same where the look's font shows: a skin that sets the interface font keeps its weight.
void semiboldUnlessSkinned(QFont& font) {
    const auto& skin = LookSource::shared().look().skin;
    if (!skin || !skin->fontFor(SkinFontRole::ui, 13)) {
        semibold(font);
    }
}

// A line of a row in a text role, given again on every change of look: a font taken as the row is
// made keeps the skin (and its size) of that moment. Its outside text comes cut to a name's length
// (OutsideText::cutLine), and it wraps to two lines at most, so that a 10,000-character title keeps
// the row a row.
constexpr int rowLines = 2;

// More new rows than this at once go in while the list is hidden.
constexpr std::size_t manyNewRows = 4;

QLabel* line(const QString& value, TextRole role, QWidget* parent, std::function<void(QFont&)> adjust = {},
             int mostLines = rowLines) {
    auto* label = new WrappingLabel(QString(), parent);
    label->setTextFormat(Qt::PlainText);
    PlainByDefault::setShownText(*label, value);
    label->setWordWrap(true);
    label->setMostLines(mostLines);
    TextStyles::give(*label, role, std::move(adjust));
    return label;
}

} // namespace

GroupChatsSection::GroupChatsSection(GroupChats& chats, BuddyList& buddies, UserDefaults& defaults,
                                     Actions actions, QWidget* parent)
    : QWidget(parent), chats_(chats), buddies_(buddies), defaults_(defaults), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("groupChatsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 2, 4, 2);
    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("groupChatsDisclosure"));
    disclosure_->setAutoRaise(true);
    disclosure_->setAccessibleName(QStringLiteral("Show or hide group chats"));
    connect(disclosure_, &QToolButton::clicked, this, [this] {
        const std::string stored = defaults_.string(BuddyListWindow::collapsedGroupsKey).value_or("");
        defaults_.set(BuddyListWindow::collapsedGroupsKey,
                      BuddySections::withExpanded(stored, BuddySections::groupChatsKey, !isExpanded()));
        refresh();
    });
    head->addWidget(disclosure_);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("groupChatsHeader"));
    TextStyles::give(*header_, TextRole::body, [](QFont& font) { font.setBold(true); });
    head->addWidget(header_);
    head->addStretch(1);
    auto* plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("newGroupChatButton"));
    plus->setAutoRaise(true);
    plus->setIcon(Symbols::icon("plus", QPalette::WindowText));
    plus->setToolTip(QStringLiteral("New Group Chat"));
    plus->setAccessibleName(QStringLiteral("New Group Chat"));
    connect(plus, &QToolButton::clicked, this, [this] { actions_.showNewChat(); });
    head->addWidget(plus);
    layout->addLayout(head);
    content_ = new QWidget(this);
    rows_ = new QVBoxLayout(content_);
    rows_->setContentsMargins(8, 0, 8, 4);
    rows_->setSpacing(2);
    layout->addWidget(content_);
    // How many the session's bounds let go, under the rows they would have had.
    letGo_ = LetGoNote::make(QStringLiteral("groupChatsLetGo"), this);
    layout->addWidget(letGo_);

    for (const auto signal : {&GroupChats::groupChatsChanged, &GroupChats::groupChatInvitesChanged}) {
        connect(&chats_, signal, this, &GroupChatsSection::refresh);
    }
    // One chat or invitation at a time moves its own row only: a flood of chats past the session's bound
    // (one in, the oldest out) costs a row or two each, whatever the section holds.
    for (const auto signal :
         {&GroupChats::groupChatAdded, &GroupChats::groupChatChanged, &GroupChats::groupChatRemoved}) {
        connect(&chats_, signal, this, [this](const std::string& id) { chatChanged(std::string(id)); });
    }
    connect(&chats_, &GroupChats::groupChatInviteChanged, this,
            [this](const std::string& id) { invitationChanged(std::string(id)); });
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key.toStdString() == BuddyListWindow::collapsedGroupsKey) {
            refresh();
        }
    });
    // Another skin, another font: every row is made again with it.
    connect(&LookSource::shared(), &LookSource::changed, this, [this] {
        chatRows_.clear();
        refresh();
    });
    refresh();
}

bool GroupChatsSection::isExpanded() const {
    return BuddySections::isExpanded(defaults_.string(BuddyListWindow::collapsedGroupsKey).value_or(""),
                                     BuddySections::groupChatsKey);
}

void GroupChatsSection::refresh() {
    std::vector<QWidget*> wanted;
    // Every row made here, invitations' included (they are made each time), is shown below.
    std::vector<QWidget*> made;
    invitationRows_.clear();
    for (const GroupChatInvite& invite : chats_.groupChatInvites()) {
        QWidget* row = invitationRow(invite);
        invitationRows_.emplace_back(invite.id(), row);
        wanted.push_back(row);
        made.push_back(row);
    }
    order_.clear();
    placedAt_.clear();
    for (const auto& [id, chat] : chats_.groupChats()) {
        order_.insert(Place{chat.lastAt.value_or(0), id});
        placedAt_.emplace(id, chat.lastAt.value_or(0));
    }
    std::map<std::string, ShownChat> shown;
    watchScrolling();
    for (const Place& place : order_) {
        if (shown.size() >= rowsLimit_) {
            break;
        }
        const GroupChat& chat = chats_.groupChats().at(place.id);
        std::string title = OutsideText::bytes(chats_.title(chat));
        const auto kept = chatRows_.find(chat.id);
        bool keep = false;
        if (kept != chatRows_.end() && kept->second.row != nullptr && kept->second.title == title) {
            // The time orders the rows but shows in none: a chat's new line keeps its row, and the chat
            // kept with it is not copied again.
            kept->second.chat.lastAt = chat.lastAt;
            keep = kept->second.chat == chat;
        }
        if (keep) {
            wanted.push_back(kept->second.row.data());
            shown.insert(chatRows_.extract(kept));
            continue;
        }
        QWidget* row = chatRow(chat);
        made.push_back(row);
        wanted.push_back(row);
        shown[chat.id] = {chat, std::move(title), row};
    }
    chatRows_ = std::move(shown);
    if (order_.empty() && invitationRows_.empty()) {
        if (hint_ == nullptr) {
            hint_ = line(qs(GroupChatRules::emptyHint), TextRole::caption, content_, {},
                         TextLines::mostShownLines);
            hint_->setObjectName(QStringLiteral("groupChatsHint"));
            hint_->setForegroundRole(QPalette::PlaceholderText);
        }
        wanted.push_back(hint_);
    } else {
        // Not wanted, it goes with the other rows that went.
        hint_ = nullptr;
    }
    // A row put into a shown list is shown on its own, and each showing lays out every row before it:
    // many new rows at once (a server's whole list) go in while the list is hidden and show together.
    // Not while a row has the keys: hiding it would hand them elsewhere.
    const bool many = made.size() > manyNewRows && content_->isVisible() &&
                      !content_->isAncestorOf(QApplication::focusWidget());
    if (many) {
        content_->hide();
    }
    placeRows(wanted);
    if (many) {
        // Shown in a hidden list, a row is only marked to show with it.
        for (QWidget* row : made) {
            row->show();
        }
    }
    refreshFrame();
}

void GroupChatsSection::refreshFrame() {
    setVisible(actions_.supported && actions_.supported());
    header_->setText(qs(GroupChatRules::sectionHeader(chats_.groupChats().size())));
    const bool expanded = isExpanded();
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
    LetGoNote::show(*letGo_,
                    {{chats_.invitesLetGo(), "invitation was", "invitations were"},
                     {chats_.unaskedChatsLetGo(), "group chat was", "group chats were"}},
                    expanded);
    const bool empty = order_.empty() && invitationRows_.empty();
    if (empty && hint_ == nullptr) {
        hint_ =
            line(qs(GroupChatRules::emptyHint), TextRole::caption, content_, {}, TextLines::mostShownLines);
        hint_->setObjectName(QStringLiteral("groupChatsHint"));
        hint_->setForegroundRole(QPalette::PlaceholderText);
        rows_->addWidget(hint_);
    } else if (!empty && hint_ != nullptr) {
        dropRow(hint_);
        hint_ = nullptr;
    }
    emit rowsChanged();
}

void GroupChatsSection::dropRow(QWidget* row) {
    if (const int at = rows_->indexOf(row); at >= 0) {
        delete rows_->takeAt(at);
    }
    row->hide();
    row->deleteLater();
}

std::size_t GroupChatsSection::pageIndex(std::set<Place>::const_iterator at) const {
    std::size_t index = 0;
    for (auto place = order_.begin(); place != at && index < rowsLimit_; ++place) {
        ++index;
    }
    return index;
}

void GroupChatsSection::chatChanged(const std::string& id) {
    // Out of its place first; its row and layout item kept aside in case it still shows the same, so
    // that a chat that moves keeps the height measured for it.
    std::optional<ShownChat> had;
    QLayoutItem* hadItem = nullptr;
    if (const auto placed = placedAt_.find(id); placed != placedAt_.end()) {
        order_.erase(Place{placed->second, id});
        placedAt_.erase(placed);
        if (auto given = chatRows_.extract(id)) {
            had = std::move(given.mapped());
            if (const int at = had->row != nullptr ? rows_->indexOf(had->row) : -1; at >= 0) {
                hadItem = rows_->takeAt(at);
            }
        }
    }
    if (const auto found = chats_.groupChats().find(id); found != chats_.groupChats().end()) {
        const GroupChat& chat = found->second;
        const auto at = order_.insert(Place{chat.lastAt.value_or(0), id}).first;
        placedAt_.emplace(id, chat.lastAt.value_or(0));
        if (const std::size_t index = pageIndex(at); index < rowsLimit_) {
            const int layoutIndex = static_cast<int>(invitationRows_.size() + index);
            std::string title = OutsideText::bytes(chats_.title(chat));
            bool keep = false;
            if (had && had->row != nullptr && hadItem != nullptr && had->title == title) {
                had->chat.lastAt = chat.lastAt;
                keep = had->chat == chat;
            }
            if (keep) {
                rows_->insertItem(layoutIndex, hadItem);
                hadItem = nullptr;
                chatRows_.emplace(id, std::move(*had));
                had.reset();
            } else {
                QWidget* row = chatRow(chat);
                rows_->insertWidget(layoutIndex, row);
                chatRows_.emplace(id, ShownChat{chat, std::move(title), row});
            }
        }
    }
    delete hadItem;
    if (had && had->row != nullptr) {
        dropRow(had->row);
    }
    fitPage();
    refreshFrame();
}

void GroupChatsSection::fitPage() {
    // The rows given are the first of `order_`: one past the page goes, and one the page lacks at its
    // end is given.
    while (chatRows_.size() > rowsLimit_) {
        const auto last = std::next(order_.begin(), static_cast<std::ptrdiff_t>(chatRows_.size()) - 1);
        if (auto given = chatRows_.extract(last->id); given && given.mapped().row != nullptr) {
            dropRow(given.mapped().row);
        }
    }
    while (chatRows_.size() < std::min(rowsLimit_, order_.size())) {
        const auto next = std::next(order_.begin(), static_cast<std::ptrdiff_t>(chatRows_.size()));
        const auto found = chats_.groupChats().find(next->id);
        if (found == chats_.groupChats().end()) {
            // Gone unannounced: it has no place either.
            placedAt_.erase(next->id);
            order_.erase(next);
            continue;
        }
        const GroupChat& chat = found->second;
        QWidget* row = chatRow(chat);
        rows_->insertWidget(static_cast<int>(invitationRows_.size() + chatRows_.size()), row);
        chatRows_.emplace(chat.id, ShownChat{chat, OutsideText::bytes(chats_.title(chat)), row});
    }
}

void GroupChatsSection::invitationChanged(const std::string& id) {
    const auto byID = [&](const auto& each) { return each.first == id; };
    if (const auto shown = std::find_if(invitationRows_.begin(), invitationRows_.end(), byID);
        shown != invitationRows_.end()) {
        if (shown->second != nullptr) {
            dropRow(shown->second);
        }
        invitationRows_.erase(shown);
    }
    const std::vector<GroupChatInvite>& invites = chats_.groupChatInvites();
    const auto invite = std::find_if(invites.begin(), invites.end(),
                                     [&](const GroupChatInvite& each) { return each.id() == id; });
    if (invite != invites.end()) {
        // In the session's order, which is the rows' once every change was told.
        const auto index =
            std::min(static_cast<std::size_t>(invite - invites.begin()), invitationRows_.size());
        QWidget* row = invitationRow(*invite);
        rows_->insertWidget(static_cast<int>(index), row);
        invitationRows_.insert(invitationRows_.begin() + static_cast<std::ptrdiff_t>(index), {id, row});
    }
    refreshFrame();
}

void GroupChatsSection::watchScrolling() {
    if (scrolledIn_ != nullptr) {
        return;
    }
    for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            scrolledIn_ = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &GroupChatsSection::giveMoreRowsIfNear);
            connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                    &GroupChatsSection::giveMoreRowsIfNear);
            return;
        }
    }
}

void GroupChatsSection::giveMoreRowsIfNear() {
    if (morePending_ || scrolledIn_ == nullptr || !content_->isVisible() ||
        chats_.groupChats().size() <= rowsLimit_) {
        return;
    }
    // Within a screenful of the last row given, the next page is given.
    const QWidget* viewport = scrolledIn_->viewport();
    const int shownBottom = content_->mapFrom(viewport, QPoint(0, viewport->height())).y();
    if (content_->height() - shownBottom < viewport->height()) {
        rowsLimit_ += rowsPage;
        morePending_ = true;
        QTimer::singleShot(0, this, [this] {
            morePending_ = false;
            refresh();
        });
    }
}

void GroupChatsSection::placeRows(const std::vector<QWidget*>& wanted) {
    // Rows already in the layout keep their layout items, and with them the heights measured for their
    // wrapped lines: a chat that moves is one item moved, not every row taken out, put back and measured
    // again.
    for (int index = 0; index < static_cast<int>(wanted.size()); ++index) {
        QWidget* row = wanted[static_cast<std::size_t>(index)];
        QLayoutItem* here = rows_->itemAt(index);
        if (here != nullptr && here->widget() == row) {
            continue;
        }
        if (const int found = rows_->indexOf(row); found > index) {
            rows_->insertItem(index, rows_->takeAt(found));
        } else {
            rows_->insertWidget(index, row);
        }
    }
    while (rows_->count() > static_cast<int>(wanted.size())) {
        QLayoutItem* item = rows_->takeAt(rows_->count() - 1);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* GroupChatsSection::invitationRow(const GroupChatInvite& invite) {
    const std::string chat = invite.chat.id;
    const std::string title = OutsideText::bytes(chats_.title(invite.chat));
    const Sentence from = GroupChatRules::invitedBy(invite);
    auto* row = new QWidget(content_);
    row->setObjectName(QStringLiteral("invitationRow"));
    // The chat's name on its one line whole beside the buttons, which keep their words whole; where a
    // narrow list or a large face leaves it too little room, the buttons go under it instead of cutting
    // it, and only a name wider than the list is cut.
    auto* layout = new WrappingRow(6, row, WrappingRow::FirstGroup::whole);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* named = new QHBoxLayout;
    named->setSpacing(6);
    named->addWidget(leadingEmoji(QStringLiteral("\U0001F4E8"), row));
    auto* texts = new QWidget(row);
    texts->setMinimumWidth(1);
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // The title on one line, cut once at the row's width; its tooltip has the whole of it. Semibold in
    // the look's font; a skin's interface face keeps its own weight.
    QLabel* heading = line(OutsideText::cutLine(qs(title)), TextRole::body, texts, semiboldUnlessSkinned, 1);
    heading->setObjectName(QStringLiteral("invitationTitle"));
    heading->setToolTip(qs(title));
    lines->addWidget(heading);
    // Its inviter's name is cut at the row's width, so that "invited you" shows however narrow the
    // list; where even that is too wide, the words take a second line.
    auto* by = new SentenceLabel(texts);
    by->setObjectName(QStringLiteral("invitedBy"));
    by->setSentence(from);
    by->setMostLines(2);
    TextStyles::give(*by, TextRole::caption2);
    by->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(by);
    named->addWidget(texts, 1);
    layout->addGroup(named);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(6);
    auto* join = new QPushButton(QStringLiteral("Join"), row);
    join->setObjectName(QStringLiteral("joinButton"));
    AppStyle::smallControlSize(*join);
    join->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chat's window opens with the answer: the member's, unless they moved on meanwhile.
    connect(join, &QPushButton::clicked, this, [this, chat] {
        MemberRequest::now();
        chats_.answerGroupChatInvite(chat, true);
    });
    answers->addWidget(join);
    auto* no = new QPushButton(QStringLiteral("No Thanks"), row);
    no->setObjectName(QStringLiteral("noThanksButton"));
    AppStyle::smallControlSize(*no);
    no->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    no->setFlat(true);
    // Flat, its words lie straight on the list's surface, not on a button's face.
    SkinDressing::flatInk(*no, SkinSurfaceKind::buddyList);
    connect(no, &QPushButton::clicked, this, [this, chat] { chats_.answerGroupChatInvite(chat, false); });
    answers->addWidget(no);
    layout->addGroup(answers);
    return row;
}

QWidget* GroupChatsSection::chatRow(const GroupChat& chat) {
    const std::string id = chat.id;
    auto* row = new ChatRow([this, id] { actions_.openChat(id); },
                            [this, chat](QMenu& menu) {
                                GroupChatMenu::fill(menu, chats_, chat, GroupChatRules::OpenItem::shown,
                                                    {.open = [this, id = chat.id] { actions_.openChat(id); },
                                                     .invite = [this, chat] { invite(chat); },
                                                     .rename = [this, chat] { rename(chat); }});
                            },
                            content_);
    row->setObjectName(QStringLiteral("chatRow"));
    row->setProperty("chatID", qs(id));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(leadingEmoji(QStringLiteral("\U0001F465"), row));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(line(OutsideText::shownSentence(GroupChatRules::markedTitle(chats_.title(chat), chat)),
                          TextRole::body, row, semibold));
    QLabel* counts =
        line(qs(GroupChatRules::counts(chat, GroupChatRules::Invitees::left)), TextRole::caption2, row);
    counts->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(counts);
    layout->addLayout(lines, 1);
    if (const std::optional<std::string> badge = GroupChatRules::unreadBadge(chat)) {
        auto* unread = new UnreadBadge(qs(*badge), row);
        unread->setObjectName(QStringLiteral("unreadBadge"));
        TextStyles::give(*unread, TextRole::caption2, [](QFont& font) { font.setBold(true); });
        layout->addWidget(unread, 0, Qt::AlignVCenter);
    }
    return row;
}

void GroupChatsSection::invite(const GroupChat& chat) {
    if (inviting_) {
        return;
    }
    inviting_ = new GroupChatInviteSheet(chats_, buddies_, chat, window());
    inviting_->open();
}

void GroupChatsSection::rename(const GroupChat& chat) {
    if (renaming_) {
        return;
    }
    renaming_ = new GroupChatRenameSheet(chats_, chat, window());
    renaming_->open();
}

} // namespace velmorin
