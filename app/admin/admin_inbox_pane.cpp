#include "app/admin/admin_inbox_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/layout/row_widgets.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <unordered_set>

namespace velmorin {

AdminInboxPane::AdminInboxPane(Models models, QWidget* parent) : QWidget(parent), models_(std::move(models)) {
    setObjectName(QStringLiteral("adminInboxPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(8, 4, 8, 0);
    toolbar->addStretch(1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setAutoRaise(true);
    refresh_->setIcon(Symbols::icon("arrow.clockwise", QPalette::WindowText));
    refresh_->setToolTip(QStringLiteral("Refresh"));
    refresh_->setAccessibleName(QStringLiteral("Refresh"));
    connect(refresh_, &QToolButton::clicked, this, &AdminInboxPane::load);
    toolbar->addWidget(refresh_);
    layout->addLayout(toolbar);

    pages_ = new QStackedWidget(this);
    list_ = new QListWidget(pages_);
    list_->setObjectName(QStringLiteral("inboxList"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    // Opened as the desktop opens a list's row, on a double-click or Return: on a single click the
    // second click of a double-click landed on the list again and brought the admin window back over
    // the chat just opened.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row >= 0 && row < static_cast<int>(conversations().size()) && models_.openChat) {
            // The name as sent; the window's kind finds an open talk by its lower case.
            models_.openChat(OutsideText::bytes(conversations()[static_cast<std::size_t>(row)].name));
        }
    });
    pages_->addWidget(list_);
    auto* empty = new QWidget(pages_);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* symbol = new QLabel(empty);
    PaletteRules::symbol(*symbol, "tray", 44, QPalette::PlaceholderText);
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setObjectName(QStringLiteral("inboxEmptyTitle"));
    TextStyles::give(*emptyTitle_, TextRole::headline);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyTitle_);
    emptyText_ = new WrappingLabel(QString(), empty);
    emptyText_->setObjectName(QStringLiteral("inboxEmptyText"));
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(emptyText_);
    column->addStretch(1);
    pages_->addWidget(empty);
    layout->addWidget(pages_, 1);

    inboxCount_ = models_.operators.adminWaiting().inbox;
    // Only the inbox's count reloads; the other counters change beside it.
    connect(&models_.operators, &Operators::adminWaitingChanged, this, [this] {
        const int64_t count = models_.operators.adminWaiting().inbox;
        if (count != inboxCount_) {
            inboxCount_ = count;
            load();
        }
    });
    connect(&models_.operators, &Operators::hostChanged, this, &AdminInboxPane::refreshEmpty);
    connect(&models_.operators, &Operators::inboxChanged, this, &AdminInboxPane::showConversations);
    connect(&models_.operators, &Operators::inboxRowChanged, this, &AdminInboxPane::showRow);
    showConversations();
}

const std::vector<HostConversation>& AdminInboxPane::conversations() const {
    static const std::vector<HostConversation> none;
    return loaded_ ? models_.operators.inbox() : none;
}

void AdminInboxPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_ && models_.signedOn && models_.signedOn()) {
        load();
    }
}

void AdminInboxPane::load() {
    const QPointer<AdminInboxPane> self(this);
    models_.operators.admin(AdminQuery{.kind = "inbox"}, [self](const Answer<AdminData>& answer) {
        if (!self) {
            return;
        }
        const auto* data = std::get_if<AdminData>(&answer);
        // A failure is an empty inbox, without its error.
        self->loaded_ = true;
        self->models_.operators.setInbox(data != nullptr
                                             ? data->inbox.value_or(std::vector<HostConversation>{})
                                             : std::vector<HostConversation>{});
        // The same list again still ends the loading.
        self->showConversations();
    });
}

void AdminInboxPane::preview(std::vector<HostConversation> conversations) {
    loaded_ = true;
    models_.operators.setInbox(conversations);
    showConversations();
}

void AdminInboxPane::showConversations() {
    // Rows follow the conversations by their number: a row whose conversation stays keeps its item, and so
    // its selection, the list's scroll and the keyboard's place; only a row that changed is built again.
    const std::vector<HostConversation>& now = conversations();
    std::unordered_set<int64_t> staying;
    for (const HostConversation& conversation : now) {
        staying.insert(conversation.id());
    }
    // From the bottom up, so that the rows above keep their places.
    for (int index = list_->count() - 1; index >= 0; --index) {
        if (!staying.contains(shown_[static_cast<std::size_t>(index)].id())) {
            delete list_->takeItem(index);
            shown_.erase(shown_.begin() + index);
        }
    }
    for (std::size_t index = 0; index < now.size(); ++index) {
        const int at = static_cast<int>(index);
        if (index < shown_.size() && shown_[index].id() == now[index].id()) {
            if (!(shown_[index] == now[index])) {
                showRow(at);
            }
            continue;
        }
        std::size_t from = index + 1;
        while (from < shown_.size() && shown_[from].id() != now[index].id()) {
            ++from;
        }
        if (from < shown_.size()) {
            // Moved up: the item goes with its selection and the keyboard's place.
            const bool current = list_->currentRow() == static_cast<int>(from);
            const bool selected = list_->item(static_cast<int>(from))->isSelected();
            QListWidgetItem* item = list_->takeItem(static_cast<int>(from));
            list_->insertItem(at, item);
            shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(from));
            shown_.insert(shown_.begin() + at, now[index]);
            if (current) {
                list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            }
            item->setSelected(selected);
        } else {
            list_->insertItem(at, new QListWidgetItem);
            shown_.insert(shown_.begin() + at, now[index]);
        }
        showRow(at);
    }
    // Left over only when the server named a conversation twice.
    while (list_->count() > static_cast<int>(now.size())) {
        delete list_->takeItem(list_->count() - 1);
        shown_.pop_back();
    }
    pages_->setCurrentIndex(now.empty() ? 1 : 0);
    refreshEmpty();
}

void AdminInboxPane::showRow(int index) {
    QListWidgetItem* item = list_->item(index);
    if (item == nullptr || index >= static_cast<int>(conversations().size()) ||
        index >= static_cast<int>(shown_.size())) {
        return;
    }
    const HostConversation& conversation = conversations()[static_cast<std::size_t>(index)];
    shown_[static_cast<std::size_t>(index)] = conversation;
    RowWidgets::place(*list_, *item, row(conversation));
    PaletteRules::inkSelectedRow(*list_, *item);
}

void AdminInboxPane::refreshEmpty() {
    emptyTitle_->setText(qs(HostChatRules::emptyTitle(loaded_)));
    PlainByDefault::setMixedText(
        *emptyText_, HostChatRules::emptyDescription(HostChatRules::hostName(models_.operators.host())));
}

QWidget* AdminInboxPane::row(const HostConversation& conversation) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("inboxRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    auto* avatar = new QLabel(row);
    PlainByDefault::setShownText(*avatar, AdminLook::avatar(conversation.avatar));
    // In the look's face, as every text of the row: a face taken once keeps the look it was taken in.
    TextStyles::give(*avatar, TextRole::body, [](QFont& font) { font.setPixelSize(20); });
    EmojiPicture::onGround(*avatar);
    layout->addWidget(avatar);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    // The badge stands apart from the name it follows.
    top->setSpacing(6);
    auto* name = new WrappingLabel(QString(), row);
    name->setObjectName(QStringLiteral("inboxName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    PlainByDefault::setCutText(*name, conversation.name, OutsideText::Shape::line, OutsideText::lineBounds);
    AdminLook::inRow(name);
    TextStyles::give(*name, TextRole::body,
                     [bold = conversation.unanswered](QFont& font) { font.setBold(bold); });
    // The badge follows the name; the time keeps to the right edge.
    top->addWidget(name);
    if (conversation.unanswered) {
        auto* waiting = new QLabel(QStringLiteral("Waiting"), row);
        waiting->setObjectName(QStringLiteral("waitingBadge"));
        TextStyles::give(*waiting, TextRole::caption2, [](QFont& font) { font.setBold(true); });
        // White on red, a capsule that reads in either mode.
        waiting->setContentsMargins(5, 0, 5, 0);
        PaletteRules::ink(*waiting, [](const QPalette&) { return QColor(Qt::white); });
        PaletteRules::rounded(*waiting, 7, [](const QPalette&) { return QColor(0xd7, 0x26, 0x26); });
        top->addWidget(waiting);
    }
    top->addStretch(1);
    // Counted from the app's clock whenever it is shown, and again each minute it stays on screen.
    auto* when = new QLabel(row);
    ScreenClock::follow(*when, ScreenClock::Cadence::minute, [at = conversation.last.at](Date now) {
        return qs(HostChatRules::relativeTime(at, roundedMilliseconds(now), TimeTexts::localeName()));
    });
    when->setObjectName(QStringLiteral("inboxTime"));
    TextStyles::give(*when, TextRole::caption);
    when->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(when);
    column->addLayout(top);
    auto* preview = new WrappingLabel(QString(), row);
    preview->setObjectName(QStringLiteral("inboxPreview"));
    preview->setTextFormat(Qt::PlainText);
    PlainByDefault::setMixedText(*preview, HostChatRules::preview(conversation));
    preview->setWordWrap(true);
    TextStyles::give(*preview, TextRole::callout);
    preview->setForegroundRole(QPalette::PlaceholderText);
    // At most two lines, the second ending with an ellipsis when the message goes on.
    preview->setMostLines(2);
    column->addWidget(preview);
    layout->addLayout(column, 1);
    return row;
}

} // namespace velmorin
