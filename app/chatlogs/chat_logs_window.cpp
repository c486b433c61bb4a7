/*
 * Three columns feed one another: a chosen conversation has its days listed, the latest day is
 * chosen from that listing, and its first page is read and written into the text view. Each step
 * runs its reading in the background and comes back with a number; only the answer carrying the
 * newest number of its kind is shown. While the code itself changes a list, `filling_` keeps the
 * list's signals from being taken for the member's choice, so the code calls the next step itself.
 * The text is written anew for each page, and also when the view's font changes, since the cuts of
 * names depend on it.
 */
#include "app/chatlogs/chat_logs_window.hpp"

#include "app/chatlogs/day_document.hpp"
#include "app/chatlogs/day_list_model.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/platform/background_task.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
namespace {

// Holds a conversation's folder, by which a row is matched to its conversation, since titles can
// be equal under different accounts. Account headings never get it, so whether the data is valid
// tells the two kinds of row apart.
constexpr int folderRole = Qt::UserRole;

// Returned without a parent: the stacked layout it is added to takes it over.
QWidget* emptyPlaceholder() {
    auto* page = new QWidget;
    page->setObjectName("noChatLogs");
    auto* column = new QVBoxLayout(page);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    PaletteRules::symbol(*icon, ChatLogsRules::emptySymbol, 40, QPalette::PlaceholderText);
    auto* title = new QLabel(qs(ChatLogsRules::emptyTitle));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold = TextStyles::scaled(bold, 1.2);
    title->setFont(bold);
    // Equal stretches above and below keep the symbol and title in the middle at any height.
    column->addStretch(1);
    column->addWidget(icon);
    column->addWidget(title);
    column->addStretch(1);
    return page;
}

} // namespace

// The days' column: rows of one height laid out a batch at a time between turns of the event loop, so
// that a conversation of a million days never holds the window while its rows are placed, and the day
// chosen shown as soon as its row has its place.
class DayList : public QListView {
public:
    // A trade between short turns and a soon finished list: a million days take 50 turns.
    static constexpr int rowsPerTurn = 20'000;

    DayList() {
        // With one height for all rows, the view need not measure each of them to place it.
        setUniformItemSizes(true);
        setLayoutMode(QListView::Batched);
        setBatchSize(rowsPerTurn);
    }

    // Scrolls to the current day, now or once its row is laid out.
    void showCurrent() {
        // The request is kept before it is tried. If the row has no place yet, updateGeometries()
        // tries it again as the layout goes on.
        showing_ = true;
        showWhenPlaced();
    }

protected:
    // Called again once the last batch is laid out.
    void updateGeometries() override {
        QListView::updateGeometries();
        showWhenPlaced();
    }

private:
    // A row not yet laid out has no valid rectangle, and the request then stays open. With no
    // current day there is nothing to wait for, so the request ends and the scroll does nothing.
    void showWhenPlaced() {
        if (showing_ && (!currentIndex().isValid() || visualRect(currentIndex()).isValid())) {
            // Cleared before scrolling, since scrolling can itself bring on a layout and so come
            // back here through updateGeometries(). Once cleared, later layouts, such as after a
            // resize, leave the member's own scrolling alone.
            showing_ = false;
            scrollTo(currentIndex());
        }
    }

    // A scroll to the current day is still owed.
    bool showing_ = false;
};

// Builds the widgets and connections but starts no scan; showEvent() does that. Widgets made
// without a parent get one from the layout, toolbar or splitter they are added to.
ChatLogsWindow::ChatLogsWindow(std::function<std::string()> folder, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)) {
    setWindowTitle(qs(ChatLogsRules::title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QToolBar;
    toolbar->setIconSize(QSize(16, 16));
    // A toolbar has no stretch of its own, so an empty widget that expands pushes Refresh to the
    // far end.
    toolbar->addWidget([] {
        auto* stretch = new QWidget;
        stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return stretch;
    }());
    QAction* refresh = toolbar->addAction(Symbols::icon(ChatLogsRules::refreshSymbol, QPalette::WindowText),
                                          qs(ChatLogsRules::refreshHelp));
    refresh->setObjectName("refresh");
    refresh->setToolTip(qs(ChatLogsRules::refreshHelp));
    // A toolbar's button is no Tab stop: the keyboard reaches it by the desktop's refresh key.
    refresh->setShortcut(QKeySequence::Refresh);
    connect(refresh, &QAction::triggered, this, &ChatLogsWindow::load);
    layout->addWidget(toolbar);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto* conversationColumn = new QWidget;
    FaceSizes::windowColumn(*conversationColumn, 180);
    conversationPages_ = new QStackedLayout(conversationColumn);
    conversationList_ = new QTreeWidget;
    conversationList_->setObjectName("conversations");
    conversationList_->setAccessibleName(QStringLiteral("Conversations"));
    conversationList_->setHeaderHidden(true);
    conversationList_->setRootIsDecorated(false);
    conversationList_->setItemsExpandable(false);
    conversationList_->setIndentation(10);
    // A name keeps to one line, cut with an ellipsis at the column's edge; its tooltip holds it whole.
    conversationList_->setWordWrap(false);
    conversationList_->setTextElideMode(Qt::ElideRight);
    conversationList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    conversationList_->setSelectionMode(QAbstractItemView::SingleSelection);
    conversationList_->setItemDelegate(new OutsideTextItems(conversationList_));
    conversationPages_->addWidget(conversationList_);
    conversationPages_->addWidget(emptyPlaceholder());
    // The pages go by the order they were added: 0 is the list, 1 the placeholder, and
    // showConversations() counts on the same numbers. The placeholder stands until a scan has
    // found something.
    conversationPages_->setCurrentIndex(1);
    splitter->addWidget(conversationColumn);

    days_ = new DayListModel(this);
    dayList_ = new DayList;
    dayList_->setObjectName("days");
    dayList_->setAccessibleName(QStringLiteral("Days"));
    FaceSizes::windowColumn(*dayList_, 150);
    dayList_->setSelectionMode(QAbstractItemView::SingleSelection);
    dayList_->setIconSize(QSize(16, 16));
    dayList_->setModel(days_);
    splitter->addWidget(dayList_);

    text_ = new ExactPlainTextEdit;
    text_->setObjectName("dayText");
    text_->setAccessibleName(QStringLiteral("Log"));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines break between words where they have spaces: what is drawn of a line is at most a message
    // long (day_document.hpp), so no run is long enough to make finding the words slow.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->document()->setDocumentMargin(12);
    // Installed after the fixed font is set, so that setting it here doesn't count as a change
    // that calls for a rewrite.
    text_->installEventFilter(this);

    // A day shows a page at a time, with the way to the others and a word on what was left out below.
    auto* textColumn = new QWidget;
    auto* textLayout = new QVBoxLayout(textColumn);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    textLayout->addWidget(text_, 1);
    pageBar_ = new QWidget;
    pageBar_->setObjectName("pageBar");
    auto* bar = new QHBoxLayout(pageBar_);
    bar->setContentsMargins(8, 4, 8, 4);
    earlier_ = new QPushButton(qs(ChatLogsRules::earlier));
    earlier_->setObjectName("earlier");
    later_ = new QPushButton(qs(ChatLogsRules::later));
    later_->setObjectName("later");
    pageLabel_ = new QLabel;
    pageLabel_->setObjectName("pageLabel");
    // Plain, so that a label never reads its words as markup, as it would by default if they
    // looked like it.
    pageLabel_->setTextFormat(Qt::PlainText);
    notes_ = new QLabel;
    notes_->setObjectName("dayNotes");
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    notes_->setForegroundRole(QPalette::PlaceholderText);
    bar->addWidget(earlier_);
    bar->addWidget(pageLabel_);
    bar->addWidget(later_);
    bar->addWidget(notes_, 1);
    pageBar_->hide();
    textLayout->addWidget(pageBar_);
    // Both buttons step from the page shown, not the one last asked for, as `page_` changes only
    // in showPage(). Two quick clicks on Later with `page_.page` at 2 both ask for 3, and the
    // first answer is dropped.
    connect(earlier_, &QPushButton::clicked, this, [this] { readPage(page_.page - 1); });
    connect(later_, &QPushButton::clicked, this, [this] { readPage(page_.page + 1); });
    splitter->addWidget(textColumn);
    // Only the text column takes up spare width. The starting widths come to 860; widening the
    // splitter by 140 leaves the two lists as they were and gives the text all 140.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({220, 170, 470});

    connect(conversationList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_) {
            return;
        }
        // An account's heading is not a conversation: the selection stays.
        if (item == nullptr || !item->data(0, folderRole).isValid()) {
            return;
        }
        const std::string folder = item->data(0, folderRole).toString().toStdString();
        const auto found =
            std::find_if(conversations_.begin(), conversations_.end(),
                         [&](const ChatLogsRules::Conversation& c) { return c.folder == folder; });
        // A folder no longer among the conversations selects nothing, which empties the days and
        // the text.
        select(found != conversations_.end() ? std::optional(*found) : std::nullopt);
    });
    // Connected after setModel(), which gives the view a new selection model; a connection made
    // earlier would be to the one replaced.
    connect(dayList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (filling_) {
                    return;
                }
                selectDay(current.isValid() ? std::optional(static_cast<std::size_t>(current.row()))
                                            : std::nullopt);
            });
}

// Only watches: the base class's answer is returned, so the view still handles each event itself.
bool ChatLogsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::FontChange) {
        // The text follows the view's font by itself; the speakers' cuts were measured in the last
        // one. Cut again once the view has taken the new font, or when it is next shown: a view
        // written while hidden would measure its scroll bar for no window.
        recut_ = true;
        // Queued, because a filter sees the event before the view does, and writing at once would
        // still measure the old font. When several changes come in a row, the first queued call
        // clears `recut_` by writing, and the rest do nothing.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (recut_ && text_->isVisible()) {
                    writePage(Place::kept);
                }
            },
            Qt::QueuedConnection);
    } else if (watched == text_ && event->type() == QEvent::Show && recut_) {
        writePage(Place::kept);
    }
    return QWidget::eventFilter(watched, event);
}

// Scans at each showing, so that logs written while the window was hidden are found without
// Refresh.
void ChatLogsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

void ChatLogsWindow::load() {
    const int scan = ++scans_;
    // Asked for here, on the calling thread, and only the resulting string goes to the background,
    // so `folder_` is never called from there.
    const std::string folder = folder_();
    runInBackground<std::vector<ChatLogsRules::Conversation>>(
        this, [folder] { return ChatLogsRules::ordered(ChatLogReader::conversations(folder)); },
        [this, scan](const std::vector<ChatLogsRules::Conversation>& found) {
            // Of two scans begun as 1 and 2, the first is dropped even when it finishes last.
            if (scan != scans_) {
                return;
            }
            conversations_ = found;
            showConversations();
            emit loaded();
        });
}

void ChatLogsWindow::showConversations() {
    // Clearing the tree and setting its current item both signal a change. Unguarded, a mere
    // refresh would select the conversation again and jump from the day being read to the latest
    // one.
    filling_ = true;
    conversationList_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const ChatLogsRules::Section& section : ChatLogsRules::sections(conversations_)) {
        auto* header = new QTreeWidgetItem(conversationList_, {qs(section.account)});
        // Enabled but not selectable, so that a heading is drawn as usual and can't be picked as a
        // conversation.
        header->setFlags(Qt::ItemIsEnabled);
        header->setToolTip(0, qs(section.account));
        QFont bold = header->font(0);
        bold.setBold(true);
        header->setFont(0, bold);
        PaletteRules::mark(*header, 0, PaletteRules::Ink::secondary);
        for (const ChatLogsRules::Conversation& row : section.rows) {
            auto* item = new QTreeWidgetItem(header, {qs(row.title)});
            item->setData(0, folderRole, qs(row.folder));
            item->setToolTip(0, qs(row.title));
            // `selected_` is a copy, not a row, so it outlives the cleared tree. If its folder
            // wasn't found this time, no row is marked, and the days and text stay.
            if (selected_ && selected_->folder == row.folder) {
                current = item;
            }
        }
    }
    conversationList_->expandAll();
    if (current != nullptr) {
        conversationList_->setCurrentItem(current);
    }
    conversationPages_->setCurrentIndex(conversations_.empty() ? 1 : 0);
    filling_ = false;
}

// The model holds the one list of names; the reference shows other days once a selection fills the
// model again.
const std::vector<std::string>& ChatLogsWindow::days() const {
    return days_->days();
}

void ChatLogsWindow::select(const std::optional<ChatLogsRules::Conversation>& conversation) {
    selected_ = conversation;
    // Counted even when nothing is selected; otherwise a listing still under way would fill the
    // days just emptied.
    const int listing = ++listings_;
    if (!conversation) {
        filling_ = true;
        days_->setDays({}, {});
        filling_ = false;
        selectDay(std::nullopt);
        return;
    }
    // Listed and ordered off the main thread, and handed over whole: the main thread's share does not
    // grow with the number of days.
    struct Listed {
        ChatLogsRules::Days days;
        bool namesAccounts = false;
    };
    using Days = std::shared_ptr<Listed>;
    runInBackground<Days>(
        this,
        [folder = conversation->folder, alsoIn = conversation->alsoIn] {
            // The conversation's own folder comes first, then `alsoIn` in its order. mergedDays()
            // names folders by that place, so 0 is the own folder and 1 is `alsoIn[0]`; setDays()
            // is given the folders in the same order and must stay so.
            std::vector<std::vector<std::string>> byFolder{ChatLogReader::dayFiles(folder)};
            for (const std::string& other : alsoIn) {
                byFolder.push_back(ChatLogReader::dayFiles(other));
            }
            // Shared, since the result arrives as a const reference: a const pointer still lets
            // the lists it points to be moved into the model, where a plain struct would have to
            // be copied on the main thread.
            auto listed = std::make_shared<Listed>();
            listed->days = ChatLogsRules::mergedDays(byFolder);
            listed->namesAccounts = ChatLogsRules::namesAccounts(listed->days.names);
            return listed;
        },
        [this, listing, folder = conversation->folder, alsoIn = conversation->alsoIn,
         title = conversation->title](const Days& days) {
            if (listing != listings_) {
                return;
            }
            filling_ = true;
            days_->setDays(folder, std::move(days->days.names), title, days->namesAccounts, alsoIn,
                           std::move(days->days.in), std::move(days->days.alsoIn));
            filling_ = false;
            selectDay(ChatLogsRules::latestDay(days_->days()));
            emit loaded();
        });
}

// Called both by the list's own signal and by select(). Until the page has been read, the text
// before it stays in view; with no row, the text is emptied at once.
void ChatLogsWindow::selectDay(std::optional<std::size_t> row) {
    dayFiles_ = row ? days_->paths(*row) : std::vector<std::string>{};
    // The day's first file stands in until the page read says which file it came from.
    day_ = row ? std::optional(dayFiles_.front()) : std::nullopt;
    // Drops a read under way even when no day follows. readPage() counts once more, which does no
    // harm, as numbers are only compared for being equal.
    ++readings_;
    // Setting the row signals a change, which would otherwise call this method again.
    filling_ = true;
    dayList_->setCurrentIndex(row ? days_->index(static_cast<int>(*row)) : QModelIndex());
    dayList_->showCurrent();
    filling_ = false;
    if (!day_) {
        showPage({});
        return;
    }
    readPage(0);
}

void ChatLogsWindow::readPage(std::size_t page) {
    if (!day_) {
        return;
    }
    const int reading = ++readings_;
    runInBackground<ChatLogsRules::DayPage>(
        this, [paths = dayFiles_, page] { return ChatLogReader::dayPage(paths, page); },
        [this, reading](const ChatLogsRules::DayPage& read) {
            if (reading != readings_) {
                return;
            }
            // `file` is a place in the list of paths handed to the read. `dayFiles_` is still that
            // list, since selectDay() replaces it only together with a new reading number. With
            // two files for a day, a page with `file` 1 makes `day_` the second, and that must
            // happen before showPage(), whose writing uses it.
            if (read.file < dayFiles_.size()) {
                day_ = dayFiles_[read.file];
            }
            showPage(read);
            emit loaded();
        });
}

void ChatLogsWindow::showPage(const ChatLogsRules::DayPage& page) {
    // Stored first, as writePage() takes the page from the member.
    page_ = page;
    writePage(Place::top);
    pageLabel_->setText(qs(ChatLogsRules::pageLabel(page)));
    notes_->setText(qs(ChatLogsRules::notes(page)));
    earlier_->setEnabled(ChatLogsRules::hasEarlier(page));
    later_->setEnabled(ChatLogsRules::hasLater(page));
    const bool paged = page.pages > 1;
    earlier_->setVisible(paged);
    pageLabel_->setVisible(paged);
    later_->setVisible(paged);
    // A day of one page with something left out still shows the bar, with the note alone and
    // neither buttons nor page label.
    pageBar_->setVisible(paged || !notes_->text().isEmpty());
}

void ChatLogsWindow::writePage(Place place) {
    recut_ = false;
    // Taken before clear(), which loses both the scroll position and the selection.
    const int scrolled = text_->verticalScrollBar()->value();
    const QTextCursor chosen = text_->textCursor();
    text_->clear();
    if (!day_) {
        return;
    }
    QTextCursor cursor(text_->document());
    // One edit block, so that the many small insertions of a page are laid out together rather
    // than one by one.
    cursor.beginEditBlock();
    DayDocument::write(cursor, page_, *day_,
                       selected_ ? std::string_view(selected_->account) : std::string_view(),
                       selected_ ? std::string_view(selected_->title) : std::string_view());
    cursor.endEditBlock();
    // The view is read-only, so the record for undoing a whole page would only take up memory.
    text_->document()->clearUndoRedoStacks();
    if (place == Place::top) {
        text_->moveCursor(QTextCursor::Start);
        return;
    }
    // The same lines stand where they stood, and the member's selection with them.
    QTextCursor restored(text_->document());
    // The count includes the document's closing paragraph mark, so a count of 100 makes 99 the
    // last position. New cuts may leave the text shorter than before, and a position past the end
    // would be refused.
    const int end = text_->document()->characterCount() - 1;
    restored.setPosition(std::min(chosen.anchor(), end));
    // Anchor first, then position, so that a selection made backwards stays backwards.
    restored.setPosition(std::min(chosen.position(), end), QTextCursor::KeepAnchor);
    text_->setTextCursor(restored);
    // Last, because setting the cursor can scroll the view to it.
    text_->verticalScrollBar()->setValue(scrolled);
}

} // namespace velmorin
