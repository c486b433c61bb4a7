#include "app/buddylist/buddy_list_window.hpp"

#include "app/account/recovery_views.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_rules.hpp"
#include "app/buddylist/buddy_list_toolbar.hpp"
#include "app/buddylist/buddy_menus.hpp"
#include "app/buddylist/buddy_row_delegate.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/buddylist/my_header.hpp"
#include "app/buddylist/my_header_rules.hpp"
#include "app/buddylist/toolbar_rules.hpp"
#include "app/encryption/new_device_banner.hpp"
#include "app/frame/live_banner.hpp"
#include "app/frame/member_request.hpp"
#include "app/frame/reconnecting_banner.hpp"
#include "app/frame/server_capabilities.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/frame/tour_card.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chats_section.hpp"
#include "app/outside/network_bar.hpp"
#include "app/outside/network_block_view.hpp"
#include "app/outside/network_row_menu.hpp"
#include "app/people/challenge_menu.hpp"
#include "app/people/challenge_rules.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/command_menu.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/layout/row_widgets.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/let_go_note.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/buddylist/buddy_list_source.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/records/challenge_queue.hpp"
#include "clientkit/session/session_controls.hpp"
#include "oscar/oscar.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace velmorin {

namespace {

// Later, not now: the widget going may be the one whose button started the change.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

BuddyListWindow::BuddyListWindow(Models models, Networks& networks, UserDefaults& defaults,
                                 WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), models_(models), networks_(networks), defaults_(defaults), windows_(windows),
      source_(new BuddyListSource(models.buddyList, networks, this)), model_(new BuddyListModel(this)),
      ui_(buildWidgets()), toolbarLater_(*this, [this] { ui_.toolbar->show(toolbarFacts()); }) {
    sheets_ = new SheetTable(*this);
    challengeRunsOut_ = new QTimer(this);
    challengeRunsOut_->setSingleShot(true);
    challengeRunsOut_->setTimerType(Qt::PreciseTimer);
    connect(challengeRunsOut_, &QTimer::timeout, this, &BuddyListWindow::updateSheets);
    sheets_->add(sheetRows());
    followModels();
    // The idle times move on by the minute while the list is shown.
    ScreenClock::follow(*ui_.tree, ScreenClock::Cadence::minute, [model = model_] { model->refreshRows(); });

    showSections();
    showErrorStrip();
    showReconnecting();
    showLiveAlerts();
    showDeviceBanner();
    showStats();
    ui_.toolbar->show(toolbarFacts());
    showTour();
    handlePendingLink();
    // Sheets hang off a window, which exists once this content has been placed.
    QTimer::singleShot(0, this, &BuddyListWindow::updateSheets);
}

BuddyListWindow::~BuddyListWindow() = default;

BuddyListWindow::Widgets BuddyListWindow::buildWidgets() {
    setObjectName("buddyList");
    Widgets ui{};
    ui.header = new MyHeader({models_.account, models_.uploads, ServerCapabilities::of(models_.connection)},
                             performer(), [this] { return statusFacts(); });
    ui.reconnectingSlot = new QVBoxLayout;
    ui.deviceBannerSlot = new QVBoxLayout;
    ui.alertsSlot = new QVBoxLayout;
    ui.tourSlot = new QVBoxLayout;
    ui.toolbar = new BuddyListToolbar(performer());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ui.header);
    column->addLayout(ui.reconnectingSlot);
    column->addWidget(buildErrorStrip(ui));
    column->addLayout(ui.deviceBannerSlot);
    column->addLayout(ui.alertsSlot);
    ui.alertsLetGo = LetGoNote::make(QStringLiteral("liveAlertsLetGo"), this);
    column->addWidget(ui.alertsLetGo);
    auto* nudge = new RecoveryNudge(models_.account);
    column->addWidget(nudge);
    nudge->setVisible(models_.account.recoveryNeeded());
    connect(&models_.account, &Account::recoveryNeededChanged, nudge,
            [this, nudge] { nudge->setVisible(models_.account.recoveryNeeded()); });
    ui.tree = buildList();
    column->addWidget(ui.tree, 1);
    column->addWidget(new NetworkBar(models_.account, models_.connection, networks_));
    ui.stats = buildStats();
    column->addWidget(ui.stats);
    column->addLayout(ui.tourSlot);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    column->addWidget(ui.toolbar);
    return ui;
}

QWidget* BuddyListWindow::buildErrorStrip(Widgets& ui) {
    ui.errorStrip = new QWidget;
    ui.errorStrip->setObjectName("errorStrip");
    // Orange at 12 % over the window, light or dark.
    PaletteRules::ground(*ui.errorStrip, [](const QPalette& around) {
        return PaletteRules::tinted(around, QColor(255, 149, 0), 0.12);
    });
    auto* strip = new QHBoxLayout(ui.errorStrip);
    strip->setContentsMargins(8, 8, 8, 8);
    auto* warningSign = new QLabel;
    PaletteRules::picture(*warningSign, [warningSign](const QPalette& palette) {
        return Symbols::pixmap("exclamationmark.triangle.fill", 12, Theme::orange(palette),
                               warningSign->devicePixelRatioF());
    });
    strip->addWidget(warningSign, 0, Qt::AlignTop);
    ui.errorText = new SentenceLabel;
    TextStyles::give(*ui.errorText, TextRole::caption);
    // The server's words, or the client's around a name: a few lines, a long name cut alone.
    ui.errorText->setObjectName("errorText");
    strip->addWidget(ui.errorText, 1, Qt::AlignTop);
    auto* closeError = new QToolButton;
    closeError->setObjectName("closeError");
    closeError->setAutoRaise(true);
    closeError->setAccessibleName(QStringLiteral("Close"));
    closeError->setIcon(Symbols::icon("xmark", QPalette::WindowText));
    closeError->setIconSize(QSize(12, 12));
    connect(closeError, &QToolButton::clicked, this, [this] { models_.session.setLastError(std::nullopt); });
    strip->addWidget(closeError, 0, Qt::AlignTop);
    return ui.errorStrip;
}

QLabel* BuddyListWindow::buildStats() {
    auto* stats = new QLabel;
    stats->setObjectName("stats");
    stats->setAlignment(Qt::AlignCenter);
    TextStyles::give(*stats, TextRole::caption2);
    // Secondary text straight on the window's surface: a skin's paper may be too pale for the
    // palette's secondary ink, and a skin in dark too light for the dark palette's.
    PaletteRules::ink(*stats, [](const QPalette& around) {
        return SkinDressing::inkOn(SkinSurfaceKind::window, around, QPalette::Active,
                                   QPalette::PlaceholderText);
    });
    stats->setContentsMargins(0, 4, 0, 4);
    return stats;
}

// What waits is bounded and the list is not: only the rows whose mark came or went are drawn again.
void BuddyListWindow::waitingChanged() {
    std::set<WaitingConversation> now;
    for (const WaitingConversation& conversation : models_.conversations.waiting().newestFirst()) {
        now.insert({.kind = conversation.kind, .key = conversation.key});
    }
    std::vector<WaitingConversation> turned;
    std::set_symmetric_difference(now.begin(), now.end(), shownWaiting_.begin(), shownWaiting_.end(),
                                  std::back_inserter(turned));
    shownWaiting_ = std::move(now);
    if (turned.empty()) {
        return;
    }
    // A member's row is under the lower-cased name an IM waits by; an outside buddy's under its account.
    std::set<std::string, std::less<>> ims;
    std::set<std::string, std::less<>> outsideIMs;
    for (const WaitingConversation& conversation : turned) {
        if (conversation.kind == WaitingConversation::Kind::im) {
            ims.insert(conversation.key);
        } else if (conversation.kind == WaitingConversation::Kind::outsideIM) {
            outsideIMs.insert(conversation.key);
        }
    }
    model_->refreshRows([&](const ListRow& row) {
        if (row.presence() != nullptr) {
            return ims.contains(row.id());
        }
        const ListRow::Outside* outside = row.outside();
        return !outsideIMs.empty() && outside != nullptr && outside->connection != nullptr &&
               outsideIMs.contains(MainWindowRules::outsideConversation(
                   outside->connection->id(), OSCAR::normalize(outside->buddy.name)));
    });
}

// The group chats are the list's first section, on servers that hold them. A welcome changes the name,
// the apps and the capabilities at once: the toolbar follows them once a turn.
void BuddyListWindow::followModels() {
    connect(&models_.connection, &ConnectionStatus::serverCapabilitiesChanged, this,
            &BuddyListWindow::sectionsChanged);
    connect(source_, &BuddyListSource::changed, this, &BuddyListWindow::sectionsChanged);
    connect(source_, &BuddyListSource::buddyChanged, this, &BuddyListWindow::buddyChanged);
    // A buddy's message waiting for the member marks its row, and the mark goes when it is opened.
    connect(&models_.conversations, &Conversations::waitingChanged, this, &BuddyListWindow::waitingChanged);
    connect(&defaults_, &UserDefaults::changed, this, &BuddyListWindow::settingChanged);
    connect(&models_.session, &SessionControls::lastErrorChanged, this, &BuddyListWindow::showErrorStrip);
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &BuddyListWindow::showReconnecting);
    connect(&models_.apps, &Apps::liveAlertsChanged, this, &BuddyListWindow::showLiveAlerts);
    connect(&models_.connection, &ConnectionStatus::statsChanged, this, &BuddyListWindow::showStats);
    connect(&models_.session, &SessionControls::tourStepChanged, this, &BuddyListWindow::showTour);
    connect(&models_.operators, &Operators::isOperatorChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.operators, &Operators::adminWaitingChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.account, &Account::newDeviceNoticeChanged, this, &BuddyListWindow::showDeviceBanner);
    connect(&models_.apps, &Apps::appsChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.connection, &ConnectionStatus::isEncryptedChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.connection, &ConnectionStatus::serverCapabilitiesChanged, this,
            &BuddyListWindow::showToolbar);
    connect(&models_.account, &Account::screenNameChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.buddyList, &BuddyList::groupsChanged, this, &BuddyListWindow::showToolbar);
    connect(&networks_, &Networks::activeChanged, this, &BuddyListWindow::showToolbar);
    connect(&models_.session, &SessionControls::pendingLinksChanged, this,
            &BuddyListWindow::handlePendingLink);
    connect(&models_.account, &Account::warningNoticeChanged, this, &BuddyListWindow::updateSheets);
    connect(&models_.account, &Account::recoveryCodeToShowChanged, this, &BuddyListWindow::updateSheets);
    connect(&models_.account, &Account::firstSignOnInterestsChanged, this, &BuddyListWindow::updateSheets);
    connect(&models_.apps, &Apps::challengeInvitesChanged, this, &BuddyListWindow::updateSheets);
    connect(&models_.apps, &Apps::challengeInviteChanged, this, &BuddyListWindow::updateSheets);
}

void BuddyListWindow::settingChanged(const QString& key) {
    if (key.toStdString() == collapsedGroupsKey) {
        syncExpansion();
    } else if (key.toStdString() == awayMessageKey) {
        ui_.header->refresh();
    }
}

QTreeView* BuddyListWindow::buildList() {
    auto* tree = new QTreeView;
    tree->setObjectName("buddyTree");
    tree->setModel(model_);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    tree->setItemsExpandable(false);
    tree->setExpandsOnDoubleClick(false);
    tree->setUniformRowHeights(false);
    tree->setMouseTracking(true);
    tree->setFrameShape(QFrame::NoFrame);
    // The list is worked from the keyboard too: arrows move the selection, Return opens the row.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->installEventFilter(this);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* icons = new AvatarIconPainter(*tree->viewport());
    icons->setParent(tree);
    auto* rows = new BuddyRowDelegate(
        *model_, [this](const std::string& name) { return models_.operators.isHost(name); },
        [this](const std::optional<std::string>& app, const std::optional<std::string>& url) {
            models_.apps.openApp(app, url);
        },
        icons, tree);
    rows->setWaitCheck([this](const std::string& key) { return models_.conversations.waits(key); });
    rows->setOutsideWaitCheck([this](const ListRow::Outside& row) {
        return models_.conversations.waiting().contains(
            {WaitingConversation::Kind::outsideIM,
             MainWindowRules::outsideConversation(row.connection->id(), OSCAR::normalize(row.buddy.name))});
    });
    tree->setItemDelegate(rows);
    connect(tree, &QTreeView::clicked, this, &BuddyListWindow::toggleSection);
    connect(tree, &QTreeView::doubleClicked, this, &BuddyListWindow::openRow);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        const std::vector<MenuItem> items = menuAt(tree->indexAt(at));
        if (items.empty()) {
            return;
        }
        auto* menu = new CommandMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fill(*menu, items, performer());
        PopupPlacement::popUp(*menu, *tree->viewport(), at);
    });
    // Hover follows the pointer through the rows' redraws.
    tree->viewport()->setAttribute(Qt::WA_Hover);
    SkinDressing::surfaceBehind(*tree->viewport(), *tree, SkinSurfaceKind::buddyList, SurfaceInk::on);
    return tree;
}

void BuddyListWindow::showSections() {
    const std::vector<NetworkConnection*> online = source_->onlineNetworks();
    const SectionInput input{source_->groups(), source_->buddies(), online};
    std::vector<ListSection> sections;
    // The group chats go first, when the server has them; a widget of their own shows them, scrolling
    // with the buddies however many there are.
    if (models_.connection.serverSupports(Capability::groupChats)) {
        sections.push_back({BuddySections::groupChatsKey, QString(), std::nullopt, {}});
    }
    for (MergedGroup& group : BuddySections::mergedGroups(input)) {
        // The rows move to the section; the group keeps what its menu needs.
        ListSection section{group.name, BuddySections::header(group), std::nullopt, std::move(group.rows)};
        section.group = std::move(group);
        sections.push_back(std::move(section));
    }
    std::vector<ListRow> offline = BuddySections::offlineRows(input);
    if (!offline.empty()) {
        sections.push_back({BuddySections::offlineKey, BuddySections::offlineHeader(offline.size()),
                            std::nullopt, std::move(offline)});
    }
    // The outside accounts' own blocks close the list.
    for (const NetworkSections::Block& block : NetworkSections::blocks(networks_.active())) {
        ListSection section{NetworkBlockView::key(block), qs(block.text), std::nullopt, {}};
        section.block = block;
        sections.push_back(std::move(section));
    }
    // A problem comes and goes without the list of accounts changing.
    for (NetworkConnection* connection : networks_.active()) {
        connect(connection, &NetworkConnection::problemChanged, this, &BuddyListWindow::sectionsChanged,
                Qt::UniqueConnection);
    }
    model_->apply(std::move(sections));
    syncExpansion();
    placeGroupChats();
    placeNetworkBlocks();
    chooseFirstBuddy();
}

void BuddyListWindow::placeGroupChats() {
    const QModelIndex index = model_->sectionIndex(BuddySections::groupChatsKey);
    if (!index.isValid()) {
        return;
    }
    if (ui_.tree->indexWidget(index) == nullptr) {
        // The list shows the section only while the server holds group chats.
        auto* section = new GroupChatsSection(
            models_.groupChats, models_.buddyList, defaults_,
            {.openChat = [this](const std::string& id) { windows_.open("groupchat", id); },
             .showNewChat = [this] { perform(Command::ShowSheet{Command::Sheet::newGroupChat}); },
             .supported = [] { return true; }});
        // A new look's font or a new width: the row is measured again as its layout changes. A chat or
        // an invitation come or gone, or the section folded, change the layouts inside it.
        connect(section, &GroupChatsSection::rowsChanged, this, [section] { RowWidgets::changed(*section); });
        RowWidgets::place(*ui_.tree, index, section);
    }
}

void BuddyListWindow::placeNetworkBlocks() {
    for (int i = static_cast<int>(model_->rowCount()) - 1; i >= 0; --i) {
        const QModelIndex index = model_->index(i, 0);
        const ListSection* section = model_->section(index);
        if (section == nullptr || !section->block) {
            break;
        }
        auto* view = qobject_cast<NetworkBlockView*>(ui_.tree->indexWidget(index));
        if (view == nullptr || !view->show(*section->block)) {
            view = new NetworkBlockView(networks_, *section->block, [this](NetworkConnection& connection) {
                perform(Command::AddNetworkBuddy{&connection, std::nullopt});
            });
            RowWidgets::place(*ui_.tree, index, view);
        } else {
            // Shown in its new state in place (a problem line come or gone).
            RowWidgets::changed(*view);
        }
    }
}

void BuddyListWindow::buddyChanged(const std::string& key) {
    changedBuddies_.insert(key);
    if (!std::exchange(changesQueued_, true)) {
        QTimer::singleShot(0, this, &BuddyListWindow::applyChanges);
    }
}

void BuddyListWindow::sectionsChanged() {
    sectionsStale_ = true;
    if (!std::exchange(changesQueued_, true)) {
        QTimer::singleShot(0, this, &BuddyListWindow::applyChanges);
    }
}

void BuddyListWindow::applyChanges() {
    changesQueued_ = false;
    const CurrentRow before = currentRow();
    applyChangedRows();
    keepCurrentRow(before);
}

BuddyListWindow::CurrentRow BuddyListWindow::currentRow() const {
    const QModelIndex current = ui_.tree->currentIndex();
    if (!current.isValid()) {
        return {};
    }
    const bool isSection = model_->section(current) != nullptr;
    return {.id = current.data(isSection ? BuddyListModel::keyRole : BuddyListModel::rowIdRole).toString(),
            .isSection = isSection,
            .chosen = ui_.tree->selectionModel()->isSelected(current)};
}

void BuddyListWindow::keepCurrentRow(const CurrentRow& before) {
    // A section current but not chosen is where Qt put the keys as the empty list took the focus: no
    // choice to keep (the first buddy is chosen for the member instead).
    if (before.id.isEmpty() || (before.isSection && !before.chosen)) {
        return;
    }
    const CurrentRow now = currentRow();
    if (now.id == before.id && now.isSection == before.isSection && now.chosen == before.chosen) {
        return;
    }
    const std::string id = before.id.toStdString();
    const QModelIndex back = before.isSection ? model_->sectionIndex(id) : model_->rowIndex(id);
    QItemSelectionModel& selection = *ui_.tree->selectionModel();
    if (!back.isValid()) {
        // The row is gone: where Qt put the current row is no choice of the member's, so the next
        // arrow or Return shows it before anything moves or opens.
        selection.clearSelection();
        chooseFirstBuddy();
        return;
    }
    selection.setCurrentIndex(back, before.chosen ? QItemSelectionModel::ClearAndSelect
                                                  : QItemSelectionModel::Clear);
}

void BuddyListWindow::applyChangedRows() {
    const std::set<std::string> changed = std::exchange(changedBuddies_, {});
    // A flood is cheaper computed again once than moved row by row.
    if (!std::exchange(sectionsStale_, false) && changed.size() <= maxMovesPerTurn) {
        const Buddies& buddies = source_->buddies();
        bool moved = false;
        const bool inPlace = std::all_of(changed.begin(), changed.end(), [&](const std::string& key) {
            const auto buddy = buddies.find(key);
            if (buddy == buddies.end()) {
                return false;
            }
            if (model_->updatePresence(buddy->second)) {
                return true;
            }
            moved = model_->moveBuddy(
                buddy->second,
                BuddySections::onlinePlaces(source_->groups(), OutsideText::bytes(buddy->second.name)));
            return moved;
        });
        if (inPlace) {
            if (moved) {
                // The offline section may be new.
                syncExpansion();
            }
            return;
        }
    }
    showSections();
}

void BuddyListWindow::syncExpansion() {
    const std::string stored = defaults_.string(collapsedGroupsKey).value_or("");
    for (int i = 0; i < model_->rowCount(); ++i) {
        const QModelIndex index = model_->index(i, 0);
        const bool expanded = BuddySections::isExpanded(stored, model_->section(index)->key);
        if (ui_.tree->isExpanded(index) != expanded) {
            ui_.tree->setExpanded(index, expanded);
        }
    }
}

void BuddyListWindow::openRow(const QModelIndex& index) {
    if (const ListRow* row = model_->row(index); row != nullptr && row->presence() != nullptr) {
        windows_.open("im", OutsideText::lowercasedKey(row->presence()->name));
    } else if (row != nullptr && row->outside() != nullptr) {
        windows_.open("aim", NetworkRowMenu::target(*row->outside()));
    }
}

void BuddyListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(lifecycle_, Lifecycle::shown) == Lifecycle::shown) {
        return;
    }
    chooseFirstBuddy();
    ui_.tree->setFocus(Qt::OtherFocusReason);
}

void BuddyListWindow::chooseFirstBuddy() {
    // The list has the keys when the window opens, its first buddy current (not yet selected), so
    // that the arrows and Return work at once; also when the buddies arrive after it opened, as at
    // a sign-on.
    // A row Qt made current as the empty list took the focus (the group chats' fold) is no choice.
    if (const QModelIndex current = ui_.tree->currentIndex();
        current.isValid() && model_->row(current) != nullptr) {
        return;
    }
    for (int section = 0; section < model_->rowCount(); ++section) {
        const QModelIndex first = model_->index(0, 0, model_->index(section, 0));
        if (first.isValid() && model_->row(first) != nullptr) {
            ui_.tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

bool BuddyListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui_.tree ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (event->type() == QEvent::ShortcutOverride) {
        // The list's current row answers Return before the window's default does (the tour's card,
        // which the member never went to): Return in the list opens its row. With no row current,
        // the default keeps it.
        if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            ui_.tree->currentIndex().isValid()) {
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (!opens && key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) {
        return QWidget::eventFilter(watched, event);
    }
    const QModelIndex current = ui_.tree->currentIndex();
    if (current.isValid() && !ui_.tree->selectionModel()->isSelected(current)) {
        // The first arrow shows the row it would move from before anything moves; Return acts on
        // the current row at once, shown chosen as it opens.
        ui_.tree->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        if (!opens) {
            return true;
        }
    }
    if (!opens) {
        return QWidget::eventFilter(watched, event);
    }
    if (QWidget* inside = ui_.tree->indexWidget(current)) {
        // A row that holds rows of its own (the group chats): Return steps into its first one.
        for (QWidget* next = inside->nextInFocusChain(); next != inside && inside->isAncestorOf(next);
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    } else if (model_->section(current) != nullptr) {
        toggleSection(current);
    } else {
        openRow(current);
    }
    return true;
}

void BuddyListWindow::toggleSection(const QModelIndex& index) {
    const ListSection* section = model_->section(index);
    // A section drawn by a widget of its own (the group chats, an outside network's block) folds by its
    // own control: a click on one of its rows reaches the list too and is not a click on a heading.
    if (section == nullptr || ui_.tree->indexWidget(index) != nullptr) {
        return;
    }
    const std::string stored = defaults_.string(collapsedGroupsKey).value_or("");
    const bool expanded = BuddySections::isExpanded(stored, section->key);
    defaults_.set(collapsedGroupsKey, BuddySections::withExpanded(stored, section->key, !expanded));
    syncExpansion();
}

std::vector<MenuItem> BuddyListWindow::menuAt(const QModelIndex& index) {
    const std::vector<NetworkConnection*> online = source_->onlineNetworks();
    const MenuFacts facts{
        .groups = source_->groups(),
        .onlineNetworks = online,
        .isHost = [this](const std::string& name) { return models_.operators.isHost(name); },
        .isBlocked = [this](const std::string& name) { return models_.buddyList.isBlocked(name); },
        .isVisibleTo = [this](const std::string& name) { return models_.account.isVisibleTo(name); },
        .supportsInvisible = models_.connection.serverSupports(Capability::invisible),
        .challengeMenu =
            [this](const std::string& name) {
                Apps& apps = models_.apps;
                return ChallengeMenu::submenu(
                    ChallengeRules::menu(apps.challengeGamesOffered(),
                                         models_.connection.serverSupports(Capability::challenges)),
                    [&apps, name](const AppInfo& app, const AppGame& game, bool rated) {
                        apps.challenge(name, app, game, rated);
                    });
            },
    };
    if (const ListSection* section = model_->section(index)) {
        return section->group ? BuddyMenus::mergedGroupMenu(*section->group, facts) : std::vector<MenuItem>{};
    }
    if (const ListRow* row = model_->row(index); row != nullptr && row->presence() != nullptr) {
        return BuddyMenus::buddyMenu(*row->presence(), facts);
    }
    if (const ListRow* row = model_->row(index); row != nullptr && row->outside() != nullptr) {
        std::vector<std::string> groups;
        for (int i = 0; i < model_->rowCount(); ++i) {
            if (const ListSection* section = model_->section(model_->index(i, 0));
                section != nullptr && section->group) {
                groups.push_back(section->group->name);
            }
        }
        return NetworkRowMenu::items(*row->outside(), groups,
                                     [this](const std::string& kind, const std::string& target) {
                                         perform(Command::OpenWindow{kind, target});
                                     });
    }
    return {};
}

void BuddyListWindow::showErrorStrip() {
    const auto& error = models_.session.lastError();
    ui_.errorStrip->setVisible(error.has_value());
    FailureLine::show(*ui_.errorText, error ? *error : Sentence{}, FailureLine::Visibility::kept);
}

void BuddyListWindow::showReconnecting() {
    const bool wanted = models_.connection.state() == ConnectionStatus::State::reconnecting;
    // Faded by its inks as it is drawn, not through a picture of the list: rows that scroll, or move down
    // under the banner, are drawn afresh, in the look of the moment.
    PaletteRules::fade(*ui_.tree, wanted, [](const QPalette& list) {
        return skinGround(SkinSurfaceKind::buddyList).value_or(list.color(QPalette::Base));
    });
    if (wanted == (reconnecting_ != nullptr)) {
        return;
    }
    if (wanted) {
        reconnecting_ = new ReconnectingBanner(models_.connection, models_.session);
        ui_.reconnectingSlot->addWidget(reconnecting_);
        reconnecting_->show();
    } else {
        clear(ui_.reconnectingSlot);
        reconnecting_ = nullptr;
    }
}

void BuddyListWindow::showLiveAlerts() {
    // The banners of alerts still shown stay as they are, in the alerts' order, and a banner whose alert
    // went shows one that came in its place: a stream of alerts, each pushing out the oldest, changes a
    // banner's texts and moves it, without a new banner for the window to lay out at once.
    const std::vector<LiveAlert>& alerts = models_.apps.liveAlerts();
    std::map<QUuid, LiveBanner*> shown;
    while (QLayoutItem* item = ui_.alertsSlot->takeAt(0)) {
        if (auto* banner = qobject_cast<LiveBanner*>(item->widget())) {
            shown.emplace(banner->alertId(), banner);
        }
        delete item;
    }
    std::vector<LiveBanner*> spare;
    for (const auto& [id, banner] : shown) {
        if (std::none_of(alerts.begin(), alerts.end(),
                         [&](const LiveAlert& alert) { return alert.id == id; })) {
            spare.push_back(banner);
        }
    }
    for (const LiveAlert& alert : alerts) {
        LiveBanner* banner = nullptr;
        if (const auto kept = shown.find(alert.id); kept != shown.end()) {
            banner = kept->second;
        } else if (!spare.empty()) {
            banner = spare.back();
            spare.pop_back();
            banner->showAlert(alert);
        } else {
            banner = new LiveBanner(models_.apps, alert);
        }
        ui_.alertsSlot->addWidget(banner);
        banner->show();
    }
    // Later, not now: the banner going may be the one whose button started the change.
    for (LiveBanner* banner : spare) {
        banner->hide();
        banner->deleteLater();
    }
    LetGoNote::show(*ui_.alertsLetGo,
                    {{models_.apps.liveAlertsLetGo(), "live alert was", "live alerts were"}},
                    !alerts.empty());
}

void BuddyListWindow::showDeviceBanner() {
    const auto& notice = models_.account.newDeviceNotice();
    if (notice && deviceBanner_ != nullptr) {
        deviceBanner_->setText(qs(*notice));
        return;
    }
    if (!notice) {
        clear(ui_.deviceBannerSlot);
        deviceBanner_ = nullptr;
        return;
    }
    deviceBanner_ = new NewDeviceBanner(models_.account, qs(*notice));
    ui_.deviceBannerSlot->addWidget(deviceBanner_);
    deviceBanner_->show();
}

void BuddyListWindow::showStats() {
    const auto& stats = models_.connection.stats();
    ui_.stats->setVisible(stats.has_value());
    if (stats) {
        ui_.stats->setText(BuddyListRules::statsLine(*stats));
        ui_.stats->setToolTip(BuddyListRules::statsTooltip(*stats));
    }
}

void BuddyListWindow::showTour() {
    clear(ui_.tourSlot);
    const auto step = models_.session.currentTourStep();
    const auto index = models_.session.tourStep();
    if (step && index) {
        auto* card = new TourCard(models_.session, *step, *index, models_.session.tourStepCount());
        ui_.tourSlot->addWidget(card);
        card->show();
    }
    ui_.toolbar->followTour(step ? std::optional(step->target) : std::nullopt);
}

ToolbarFacts BuddyListWindow::toolbarFacts() const {
    return {.apps = models_.apps.apps(),
            .isOperator = models_.operators.isOperator(),
            .adminWaiting = models_.operators.adminWaiting(),
            .isEncrypted = models_.connection.isEncrypted(),
            .hasGroups = !models_.buddyList.groups().empty(),
            .supportsInvites = models_.connection.serverSupports(Capability::invites),
            .supportsGroupChats = models_.connection.serverSupports(Capability::groupChats),
            .onlineNetworks = source_->onlineNetworks()};
}

void BuddyListWindow::showToolbar() {
    toolbarLater_.request();
}

std::string BuddyListWindow::awayMessage() const {
    return defaults_.string(awayMessageKey).value_or(std::string(defaultAwayMessage));
}

MyStatusFacts BuddyListWindow::statusFacts() const {
    return {.screenName = models_.account.screenName(),
            .accountNumber = models_.account.accountNumber(),
            .myStatus = models_.account.myStatus(),
            .awayMessage = models_.account.myAwayMessage().value_or(awayMessage()),
            .myCustomStatus = models_.account.myCustomStatus(),
            .myActivity = models_.account.myActivity(),
            .myAppActivity = models_.account.myAppActivity(),
            .invisible = models_.account.invisible(),
            .myWarning = models_.account.myWarning(),
            .devices = models_.account.devices().size(),
            .supportsInvisible = models_.connection.serverSupports(Capability::invisible)};
}

void BuddyListWindow::handlePendingLink() {
    // One link's sheet at a time, shown or still waiting behind another sheet: a link given to it now
    // would take the place of the one it holds, or come up before a link handed earlier. The next comes
    // once it closes.
    if (sheets_->isAsked("addBuddy") || sheets_->isAsked("handedAdd") || galleryShare_ ||
        qobject_cast<AddBuddySheet*>(sheets_->sheet()) != nullptr) {
        return;
    }
    while (auto pending = models_.session.takePendingLink()) {
        if (pending->kind == PendingLink::Kind::galleryShare) {
            galleryShare_ = std::move(pending->subject);
            sheets_->update();
            return;
        }
        auto prefill = BuddyListRules::addPrefill(pending->subject, models_.buddyList.buddies(),
                                                  models_.account.screenName());
        if (auto* said = std::get_if<Sentence>(&prefill)) {
            // Said, and the next waiting is looked at.
            models_.session.setLastError(std::move(*said));
            continue;
        }
        switch (MemberRequest::judged(pending->opening)) {
        case WindowOpening::byMember:
            addPrefill_ = std::get<std::string>(std::move(prefill));
            sheets_->ask("addBuddy");
            return;
        case WindowOpening::bySession:
        case WindowOpening::byAnswer:
            handedAddPrefill_ = std::get<std::string>(std::move(prefill));
            sheets_->ask("handedAdd");
            return;
        }
    }
}

QWidget* BuddyListWindow::sheet() const {
    return sheets_->sheet();
}

void BuddyListWindow::updateSheets() {
    sheets_->update();
    // The challenge on the sheet gives way when it runs out, so the sheets are looked at again then.
    const Date now = ScreenClock::now();
    const ChallengeInvite* shown = ChallengeQueue::toAnswer(models_.apps.challengeInvites(), now);
    if (shown == nullptr || ChallengeQueue::runOut(shown->expiresAt, now)) {
        challengeRunsOut_->stop();
        return;
    }
    // It counts as run out once less than a whole second is left.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(shown->expiresAt - now).count() - 999;
    challengeRunsOut_->start(static_cast<int>(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max())));
}

void BuddyListWindow::renameConfirmed(const std::string& old, const std::string& to) {
    renameTo_ = to;
    // A section of outside groups only renames nothing on the service.
    const auto& groups = models_.buddyList.groups();
    if (std::any_of(groups.begin(), groups.end(),
                    [&](const BuddyGroup& group) { return group.name == old; })) {
        models_.buddyList.renameGroup(old, to);
    }
    networks_.renameGroup(old, to);
}

} // namespace velmorin
