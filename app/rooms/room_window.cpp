#include "app/rooms/room_window.hpp"

#include "app/account/report_sheet.hpp"
#include "app/appearance/theme.hpp"
#include "app/frame/follows_room.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_dock.hpp"
#include "app/im/compose_field.hpp"
#include "app/rooms/people_column.hpp"
#include "app/rooms/room_toolbar.hpp"
#include "app/rooms/room_window_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/uploads.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {

// The reason a room closed, as the server wrote it: plain text, centred, and wrapped at words or,
// inside a word too long for the line, anywhere.
class ClosedReasonLabel : public QWidget {
public:
    ClosedReasonLabel() {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setForegroundRole(QPalette::PlaceholderText);
    }
    void setText(const Sentence& words) {
        words_ = words;
        // Laid out at its widest: the page centres it and gives it no more.
        setFixedHeight(heightForWidth(maximumWidth()));
        update();
    }
    QString text() const { return OutsideText::shownSentence(words_, OutsideText::paragraphBounds); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return document(width)->size().toSize().height(); }
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto doc = document(width());
        doc->drawContents(&painter);
    }

private:
    std::unique_ptr<QTextDocument> document(int width) const {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
        doc->setDefaultStyleSheet({});
        // The app's words, and the server's among them as outside text cut to a paragraph's length: a
        // 10,000-character reason takes a few lines of the page, not its height.
        doc->setPlainText(text());
        doc->setTextWidth(width);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat ink;
        ink.setForeground(palette().color(QPalette::PlaceholderText));
        all.mergeCharFormat(ink);
        return doc;
    }

    Sentence words_;
};

namespace {

// The strip over a shown room while the session reconnects: gold at 18 % across the window.
class ReconnectStrip : public QWidget {
public:
    explicit ReconnectStrip(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor gold = Theme::current().gold();
        gold.setAlphaF(0.18F);
        painter.fillRect(rect(), gold);
    }
};

// The report sheet of a room window, about the room or someone in it: it follows the room, so that
// what it sends is the room as it is now.
class RoomReportSheet : public ReportSheet, public FollowsRoom {
public:
    using ReportSheet::ReportSheet;

    void roomChanged(const RoomInfo& now) override {
        retarget(RoomWindowRules::followedReport(target(), now));
    }
};

QWidget* centred(QWidget* parent, const std::vector<QWidget*>& parts) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

} // namespace

RoomWindow::RoomWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string room,
                       QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows),
      roomKey_(unicode::lowercased(room)), askedName_(std::move(room)), ui_(buildWidgets()) {
    followModels();
    showBalloonSettings();
    ui_.log->setMe(models_.account.screenName());
    refresh();
    readLines();
    refreshOffer();
}

RoomWindow::Widgets RoomWindow::buildWidgets() {
    setObjectName(QStringLiteral("roomWindow"));
    Widgets ui{};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ui.pages = new QStackedWidget(this);
    layout->addWidget(ui.pages);

    // The room.
    auto* roomPage = new QWidget(ui.pages);
    roomPage->setObjectName(QStringLiteral("roomPage"));
    auto* roomLayout = new QVBoxLayout(roomPage);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->setSpacing(0);
    roomLayout->addWidget(buildBanner(ui, roomPage));
    ui.columns = new QSplitter(Qt::Horizontal, roomPage);
    ui.columns->setObjectName(QStringLiteral("roomColumns"));
    ui.columns->setChildrenCollapsible(false);
    ui.rows = new QSplitter(Qt::Vertical, ui.columns);
    ui.rows->setObjectName(QStringLiteral("roomRows"));
    ui.rows->setChildrenCollapsible(false);
    FaceSizes::windowColumn(*ui.rows, 480);
    ui.rows->addWidget(buildScenePane(ui, ui.rows));
    ui.rows->addWidget(buildConversationPane(ui, ui.rows));
    sceneSizes_ = {380 + ui.toolbar->sizeHint().height(), 220};
    ui.rows->setSizes(sceneSizes_);

    ui.people = new PeopleColumn(
        models_.rooms, models_.buddyList, models_.account, [this] { return currentKey(); },
        PeopleColumn::Actions{
            .openProfile = [this](const std::string& key) { windows_.open("profile", key); },
            .report = [this](const ReportTarget& target) { report(target); },
            .close =
                [this] {
                    moveTo(Lifecycle::closing);
                    hostWindow()->close();
                }},
        ui.columns);
    FaceSizes::windowColumn(*ui.people, 160);
    FaceSizes::hold(*ui.people, {.maximumWidth = 260});
    ui.columns->addWidget(ui.rows);
    ui.columns->addWidget(ui.people);
    ui.columns->setStretchFactor(0, 1);
    ui.columns->setStretchFactor(1, 0);
    ui.columns->setSizes({680, 180});
    roomLayout->addWidget(ui.columns, 1);
    ui.pages->addWidget(roomPage);
    ui.pages->addWidget(buildClosedPage(ui));
    ui.pages->addWidget(buildEnteringPage(ui.pages));
    for (const Page page : {Page::closed, Page::entering}) {
        ui.dock->addBerth(*ui.pages->widget(static_cast<int>(page)));
    }
    return ui;
}

QWidget* RoomWindow::buildBanner(Widgets& ui, QWidget* parent) {
    ui.banner = new ReconnectStrip(parent);
    ui.banner->setObjectName(QStringLiteral("reconnectingBanner"));
    auto* bannerRow = new QHBoxLayout(ui.banner);
    bannerRow->setContentsMargins(6, 6, 6, 6);
    bannerRow->setSpacing(4);
    auto* bannerIcon = new QLabel(ui.banner);
    const QFont caption = TextStyles::font(TextRole::caption);
    PaletteRules::symbol(*bannerIcon, "arrow.triangle.2.circlepath", QFontMetrics(caption).ascent(),
                         QPalette::WindowText);
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    ui.bannerText = new QLabel(ui.banner);
    ui.bannerText->setObjectName(QStringLiteral("reconnectingText"));
    ui.bannerText->setFont(caption);
    ui.bannerText->setTextFormat(Qt::PlainText);
    ui.bannerText->setWordWrap(true);
    bannerRow->addWidget(ui.bannerText, 1);
    return ui.banner;
}

QWidget* RoomWindow::buildScenePane(Widgets& ui, QWidget* parent) {
    auto* top = new QWidget(parent);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    ui.toolbar = new RoomToolbar(
        RoomToolbar::Actions{
            .setTextOnly = [this](bool on) { setTextOnly(on); },
            .setEditingDoors = [this](bool on) { setEditingDoors(on); },
            .showProps =
                [this] {
                    openSheet(RoomSheets::props({.rooms = models_.rooms,
                                                 .uploads = models_.uploads,
                                                 .server = ServerCapabilities::of(models_.connection)},
                                                this));
                },
            .showSettings =
                [this] {
                    if (const JoinedRoom* room = currentRoom()) {
                        openSheet(RoomSheets::roomSettings(settingsModels(), room->info, this));
                    }
                },
            .report = [this](const ReportTarget& target) { report(target); }},
        top);
    topLayout->addWidget(ui.toolbar);
    ui.scene = new SceneView(
        JoinedRoom(RoomInfo{}, {}), models_.account.screenName(), models_.clock,
        SceneView::Actions{.onMove =
                               [this](double x, double y) {
                                   if (const JoinedRoom* room = currentRoom()) {
                                       models_.rooms.move(OutsideText::bytes(room->info.name), x, y);
                                   }
                               },
                           .onDoor =
                               [this](const Door& door) {
                                   const JoinedRoom* room = currentRoom();
                                   if (room == nullptr) {
                                       return;
                                   }
                                   if (editingDoors_) {
                                       openSheet(
                                           RoomSheets::door(models_.rooms, room->info, door, false, this));
                                   } else {
                                       models_.rooms.walk(OutsideText::bytes(room->info.name), door);
                                   }
                               },
                           .onDraw = [this](const QRectF& rect) { drawDoor(rect); }},
        top);
    LeastSize::atLeast(*ui.scene, {0, 240});
    ui.scene->setHidden([this](const std::string& name) { return blocked(name); });
    topLayout->addWidget(ui.scene, 1);
    return top;
}

QWidget* RoomWindow::buildConversationPane(Widgets& ui, QWidget* parent) {
    auto* bottom = new QWidget(parent);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    ui.links = new LinkWarning(this, models_.server);
    ui.log = new ChatLog(defaults_, *ui.links, bottom);
    bottomLayout->addWidget(ui.log, 1);
    auto* divider = new QFrame(bottom);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    bottomLayout->addWidget(divider);
    auto* composeArea = new QWidget(bottom);
    auto* composeLayout = new QVBoxLayout(composeArea);
    composeLayout->setContentsMargins(8, 8, 8, 8);
    ui.compose = new ComposeField(defaults_, qs(RoomWindowRules::prompt), composeArea);
    ui.compose->setOnSubmit([this] { say(); });
    ui.send = new QPushButton(QStringLiteral("Send"), ui.compose);
    ui.send->setObjectName(QStringLiteral("sendButton"));
    connect(ui.send, &QPushButton::clicked, this, &RoomWindow::say);
    ui.compose->addSend(ui.send);
    // What is said while reconnecting would be dropped on the way: the draft waits, and the field says why.
    ui.compose->followConnection(models_.connection, ComposeField::WhileReconnecting::waits);
    composeLayout->addWidget(ui.compose);
    bottomLayout->addWidget(composeArea);
    ui.dock = std::make_unique<ComposeDock>(*composeArea, *bottomLayout);
    // At least the pane's own height, and more as the draft grows lines: the field never runs past it.
    LeastSize::atLeast(*bottom, {0, 150}, LeastSize::Wrapping::asLaidOut);
    return bottom;
}

QWidget* RoomWindow::buildClosedPage(Widgets& ui) {
    auto* closedIcon = new QLabel;
    PaletteRules::symbol(*closedIcon, "door.left.hand.closed", 44, QPalette::PlaceholderText);
    ui.closedTitle = new QLabel(qs(RoomWindowRules::closedTitle));
    ui.closedTitle->setObjectName(QStringLiteral("closedTitle"));
    TextStyles::give(*ui.closedTitle, TextRole::headline);
    ui.closedReason = new ClosedReasonLabel;
    ui.closedReason->setObjectName(QStringLiteral("closedReason"));
    FaceSizes::hold(*ui.closedReason, {.minimumWidth = 200, .maximumWidth = 420});
    auto* closedPage = centred(ui.pages, {closedIcon, ui.closedTitle, ui.closedReason});
    closedPage->setObjectName(QStringLiteral("closedPage"));
    return closedPage;
}

// Waiting for the server.
QWidget* RoomWindow::buildEnteringPage(QWidget* parent) {
    auto* spinner = new BusySpinner(20);
    auto* entering = new QLabel(qs(RoomWindowRules::enteringText));
    entering->setObjectName(QStringLiteral("enteringText"));
    entering->setForegroundRole(QPalette::PlaceholderText);
    auto* enteringPage = centred(parent, {spinner, entering});
    enteringPage->setObjectName(QStringLiteral("enteringPage"));
    return enteringPage;
}

// A rename is the same room: this window follows it in place, with its draft (roomRenamed). Only a
// walk the member takes moves to another window. A change to the blocked list redraws the room only
// when it blocks or unblocks someone in it.
void RoomWindow::followModels() {
    Rooms& rooms = models_.rooms;
    // Only this room's changes: another room's news (one of hundreds the server put the member in, or
    // a closure of a room never held) leaves the window alone. A sign-off closes this room too.
    connect(&rooms, &Rooms::roomAdded, this, forThisRoom(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomRemoved, this, forThisRoom(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomInfoChanged, this, forThisRoom(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomClosedChanged, this, &RoomWindow::closedChanged);
    connect(&rooms, &Rooms::linesAppended, this, &RoomWindow::linesAppended);
    connect(&rooms, &Rooms::linesReplaced, this, forThisRoom(&RoomWindow::readLines));
    connect(&rooms, &Rooms::occupantsChanged, this, &RoomWindow::occupantsChanged);
    connect(&rooms, &Rooms::occupantChanged, this, &RoomWindow::occupantChanged);
    connect(&rooms, &Rooms::roomRenamed, this, &RoomWindow::roomRenamed);
    connect(&rooms, &Rooms::walkedToChanged, this, &RoomWindow::walkedOn);
    connect(&rooms, &Rooms::propOffersChanged, this, &RoomWindow::refreshOffer);
    connect(&rooms, &Rooms::propOfferChanged, this, &RoomWindow::refreshOffer);
    connect(&models_.buddyList, &BuddyList::blockedChanged, this, &RoomWindow::blockedChanged);
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &RoomWindow::refreshBanner);
    connect(&models_.account, &Account::screenNameChanged, this, &RoomWindow::screenNameChanged);
    connect(&defaults_, &UserDefaults::changed, this, &RoomWindow::settingChanged);
}

std::function<void(const std::string&)> RoomWindow::forThisRoom(void (RoomWindow::*then)()) {
    return [this, then](const std::string& key) {
        if (key == currentKey()) {
            (this->*then)();
        }
    };
}

void RoomWindow::occupantChanged(const std::string& key, const std::string& person) {
    if (key != currentKey()) {
        return;
    }
    if (const JoinedRoom* room = currentRoom()) {
        ui_.scene->setPerson(*room, person);
    }
}

// A window that had the new name shows a room the member is no longer in (closed, left over from
// signing off, or still being entered): it gives the name up and keeps what it shows. This one keeps
// the keys wherever the member has them.
void RoomWindow::roomRenamed(const std::string& before, const std::string& after) {
    if (before != currentKey()) {
        return;
    }
    if (QWidget* other = windows_.rekey("room", roomKey_, after)) {
        if (auto* room = other->findChild<RoomWindow*>()) {
            room->setAside();
        }
    }
    // The open sheet learns the new name with the room's description, which changes next.
    roomKey_ = after;
}

void RoomWindow::closedChanged() {
    const Sentence* reason = models_.rooms.roomClosed().find(currentKey());
    std::optional<Sentence> now = reason != nullptr ? std::optional(*reason) : std::nullopt;
    if (now == closedShown_) {
        return;
    }
    closedShown_ = std::move(now);
    refresh();
}

void RoomWindow::walkedOn() {
    if (isVisible()) {
        handOff();
    }
}

void RoomWindow::blockedChanged() {
    std::vector<std::string> here = blockedHere();
    if (here == blockedHere_) {
        return;
    }
    blockedHere_ = std::move(here);
    readLines();
    occupantsChanged(currentKey());
}

void RoomWindow::screenNameChanged() {
    ui_.scene->setMe(models_.account.screenName());
    ui_.log->setMe(models_.account.screenName());
}

void RoomWindow::settingChanged(const QString& key) {
    if (key == qs(RoomWindowRules::textOnlySetting)) {
        refresh();
    } else if (key == qs(ChatLogSwitches::emoticonsKey) || key == QStringLiteral("format.showOthers")) {
        showBalloonSettings();
    }
}

void RoomWindow::showBalloonSettings() {
    ui_.scene->setBalloonSettings({.emoticons = defaults_.flag(ChatLogSwitches::emoticonsKey).value_or(true),
                                   .showStyles = defaults_.flag("format.showOthers").value_or(true)});
}

RoomWindow::~RoomWindow() = default;

QMessageBox* RoomWindow::offerAlert() const {
    return offerAlert_;
}

QString RoomWindow::closedReason() const {
    return ui_.closedReason->text();
}

std::string RoomWindow::currentKey() const {
    return lifecycle_ == Lifecycle::setAside ? std::string() : models_.rooms.currentRoomKey(roomKey_);
}

std::string RoomWindow::roomKey() const {
    return lifecycle_ == Lifecycle::setAside ? std::string() : roomKey_;
}

const JoinedRoom* RoomWindow::currentRoom() const {
    const auto room = models_.rooms.rooms().find(currentKey());
    return room != models_.rooms.rooms().end() ? &room->second : nullptr;
}

const JoinedRoom* RoomWindow::ownRoom() const {
    const auto room = models_.rooms.rooms().find(roomKey());
    return room != models_.rooms.rooms().end() ? &room->second : nullptr;
}

RoomSettingsSheet::Models RoomWindow::settingsModels() const {
    return {.rooms = models_.rooms,
            .account = models_.account,
            .operators = models_.operators,
            .uploads = models_.uploads,
            .server = ServerCapabilities::of(models_.connection)};
}

QWidget* RoomWindow::hostWindow() const {
    return window() != this ? window() : const_cast<RoomWindow*>(this);
}

bool RoomWindow::blocked(const std::string& name) const {
    return models_.buddyList.isBlocked(name);
}

std::vector<std::string> RoomWindow::blockedHere() const {
    std::vector<std::string> here;
    const JoinedRoom* room = currentRoom();
    if (room == nullptr) {
        return here;
    }
    const auto isBlocked = [this](const std::string& name) { return blocked(name); };
    for (const auto& [key, occupant] : room->occupants) {
        if (isBlocked(OutsideText::bytes(occupant.name))) {
            here.push_back(OutsideText::bytes(occupant.name));
        }
    }
    for (const ChatLine& line : room->log) {
        if (RoomWindowRules::hidesLine(line, isBlocked)) {
            here.push_back(OutsideText::bytes(line.from));
        }
    }
    return here;
}

void RoomWindow::moveTo(Lifecycle next) {
    // Later in the list is later in life: a window never goes back to entering, nor out of being set aside.
    lifecycle_ = std::max(lifecycle_, next);
}

void RoomWindow::setAside() {
    setAsideReason_ = models_.rooms.roomClosed().valueOr(roomKey_, Sentence());
    // Nothing the session does to rooms reaches this window again.
    moveTo(Lifecycle::setAside);
    refresh();
}

void RoomWindow::refresh() {
    showLifecycle();
    followRoom();
}

void RoomWindow::followRoom() {
    if (!sheet_) {
        return;
    }
    // The window's own room, not the one a walk leads to: a sheet never passes to another room.
    const JoinedRoom* room = ownRoom();
    if (room == nullptr) {
        // Nothing the sheet sends could reach a room the member is no longer in; the page says why.
        sheet_->close();
        return;
    }
    if (auto* follower = dynamic_cast<FollowsRoom*>(sheet_.data())) {
        follower->roomChanged(room->info);
    }
}

void RoomWindow::showLifecycle() {
    if (lifecycle_ == Lifecycle::setAside) {
        ui_.closedReason->setText(setAsideReason_);
        showPage(Page::closed);
        refreshBanner();
        return;
    }
    const std::string key = currentKey();
    const JoinedRooms& rooms = models_.rooms.rooms();
    switch (RoomWindowRules::shown(rooms, models_.rooms.roomClosed(), key)) {
    case RoomWindowRules::Shown::room: {
        const JoinedRoom& room = rooms.at(key);
        const Sentence title = RoomWindowRules::title(room.info);
        setWindowTitle(PlainText::title(title));
        hostWindow()->setWindowTitle(PlainText::title(title));
        const bool textOnly = isTextOnly();
        ui_.toolbar->showRoom(room.info, textOnly, editingDoors_);
        showTextOnly(textOnly);
        ui_.scene->setRoom(room);
        ui_.scene->setEditingDoors(editingDoors_);
        ui_.people->refresh();
        moveTo(Lifecycle::in);
        if (ui_.pages->currentIndex() != static_cast<int>(Page::room)) {
            showPage(Page::room);
            readLines();
        }
        break;
    }
    case RoomWindowRules::Shown::closed:
        ui_.closedReason->setText(models_.rooms.roomClosed().valueOr(key, Sentence()));
        // A join refused doesn't read as a room left.
        if (lifecycle_ == Lifecycle::entering) {
            ui_.closedTitle->setText(qs(RoomWindowRules::notEnteredTitle));
            const QString title = PlainText::title(Sentence::of("%1", {askedName_}));
            setWindowTitle(title);
            hostWindow()->setWindowTitle(title);
        }
        showPage(Page::closed);
        break;
    case RoomWindowRules::Shown::entering:
        showPage(Page::entering);
        break;
    }
    refreshBanner();
}

// A draft typed in the room stays in sight on a page without it, and waits there until the room is back.
void RoomWindow::showPage(Page page) {
    ui_.dock->show(*ui_.pages, static_cast<int>(page), !ui_.compose->draft().empty());
    switch (page) {
    case Page::room:
        ui_.compose->setOwnRefusal(std::nullopt);
        return;
    case Page::closed:
        ui_.compose->setOwnRefusal(Sentence::words(RoomWindowRules::closedSendText));
        return;
    case Page::entering:
        ui_.compose->setOwnRefusal(Sentence::words(RoomWindowRules::enteringSendText));
        return;
    }
}

void RoomWindow::refreshBanner() {
    const JoinedRoom* room = currentRoom();
    const bool reconnecting = models_.connection.state() == ConnectionStatus::State::reconnecting;
    ui_.banner->setVisible(reconnecting && room != nullptr);
    if (room != nullptr) {
        // The room's name in the strip's sentence, on one line and cut to a line's length.
        PlainByDefault::setMixedText(*ui_.bannerText, RoomWindowRules::reconnectingText(room->info));
    }
}

void RoomWindow::readLines() {
    const JoinedRoom* room = currentRoom();
    if (room == nullptr) {
        shown_.clear();
        read_ = 0;
        ui_.log->setLines(shown_);
        return;
    }
    shown_ =
        RoomWindowRules::shownLines(room->log, [this](const std::string& name) { return blocked(name); });
    read_ = room->log.size();
    ui_.log->setLines(shown_);
}

void RoomWindow::linesAppended(const std::string& key, int first, int last) {
    if (key != currentKey()) {
        return;
    }
    const auto room = models_.rooms.rooms().find(key);
    if (room == models_.rooms.rooms().end()) {
        return;
    }
    const std::vector<ChatLine>& log = room->second.log;
    // Out of step (a line this window never heard of): read the whole again.
    if (static_cast<std::size_t>(first) != read_ || static_cast<std::size_t>(last) >= log.size()) {
        readLines();
        return;
    }
    const std::size_t before = shown_.size();
    const auto isBlocked = [this](const std::string& name) { return blocked(name); };
    for (int row = first; row <= last; ++row) {
        const ChatLine& line = log[static_cast<std::size_t>(row)];
        if (!RoomWindowRules::hidesLine(line, isBlocked)) {
            shown_.push_back(line);
        }
    }
    read_ = static_cast<std::size_t>(last) + 1;
    if (shown_.size() > before) {
        ui_.log->linesAppended(shown_, static_cast<int>(before), static_cast<int>(shown_.size()) - 1);
    }
}

void RoomWindow::occupantsChanged(const std::string& key) {
    if (key != currentKey()) {
        return;
    }
    if (const JoinedRoom* room = currentRoom()) {
        ui_.scene->setRoom(*room);
    }
}

void RoomWindow::say() {
    const std::string draft = ui_.compose->draft();
    if (draft.empty() || !ui_.compose->canSend()) {
        return;
    }
    const JoinedRoom* room = ownRoom();
    if (room == nullptr) {
        return;
    }
    models_.rooms.say(OutsideText::bytes(room->info.name), draft,
                      FormattingSettings::myStyle(defaults_, ui_.compose->spans(), draft));
    ui_.compose->setDraft({}, {});
}

void RoomWindow::handOff() {
    const std::string key = currentKey();
    if (key == roomKey() || lifecycle_ >= Lifecycle::closing) {
        return;
    }
    moveTo(Lifecycle::closing);
    // The member walked from this window: the next opens for them. One they are not using was moved
    // while they were elsewhere (an answer that came while they typed in another window): its
    // successor comes forward without the keyboard.
    windows_.open("room", key, isActiveWindow() ? WindowOpening::byMember : WindowOpening::bySession);
    // After the new window is up, so the registry never sees the two keys at once closing.
    QTimer::singleShot(0, hostWindow(), &QWidget::close);
}

void RoomWindow::showTextOnly(bool on) {
    if (on == shownTextOnly_) {
        return;
    }
    shownTextOnly_ = on;
    QSplitter& rows = *ui_.rows;
    QWidget* top = rows.widget(0);
    ui_.scene->setVisible(!on);
    if (on) {
        // The top is the toolbar alone; the conversation takes the rest, and gives it back after.
        // Before the window is first laid out the split has no sizes yet: the starting ones stay.
        if (const QList<int> now = rows.sizes(); now.value(0) + now.value(1) > 0) {
            sceneSizes_ = now;
        }
        top->setMaximumHeight(ui_.toolbar->sizeHint().height());
        const QList<int> sizes = rows.sizes();
        rows.setSizes({top->maximumHeight(), sizes.value(0) + sizes.value(1) - top->maximumHeight()});
    } else {
        top->setMaximumHeight(QWIDGETSIZE_MAX);
        rows.setSizes(sceneSizes_);
    }
}

bool RoomWindow::isTextOnly() const {
    const JoinedRoom* room = currentRoom();
    if (room == nullptr) {
        return false;
    }
    return RoomWindowRules::isTextOnly(
        defaults_.string(RoomWindowRules::textOnlySetting).value_or(std::string()), room->info);
}

void RoomWindow::setTextOnly(bool on) {
    const JoinedRoom* room = currentRoom();
    if (room == nullptr) {
        return;
    }
    const std::string setting = defaults_.string(RoomWindowRules::textOnlySetting).value_or(std::string());
    defaults_.set(RoomWindowRules::textOnlySetting, RoomWindowRules::withTextOnly(setting, room->info, on));
    refresh();
}

void RoomWindow::setEditingDoors(bool on) {
    editingDoors_ = on;
    ui_.scene->setEditingDoors(on);
    refresh();
}

void RoomWindow::drawDoor(const QRectF& rect) {
    const JoinedRoom* room = currentRoom();
    if (room == nullptr) {
        return;
    }
    const RoomInfo& info = room->info;
    const Door door =
        RoomWindowRules::newDoor(RoomWindowRules::newDoorID(QDateTime::currentSecsSinceEpoch(),
                                                            info.doors.value_or(std::vector<Door>{})),
                                 rect.x(), rect.y(), rect.width(), rect.height());
    openSheet(RoomSheets::door(models_.rooms, info, door, true, this));
}

void RoomWindow::report(const ReportTarget& target) {
    openSheet(new RoomReportSheet(models_.buddyList, models_.operators, target, this));
}

void RoomWindow::openSheet(QWidget* sheet) {
    sheet_ = sheet;
    if (auto* dialog = qobject_cast<QDialog*>(sheet)) {
        dialog->open();
    }
}

void RoomWindow::refreshOffer() {
    const std::optional<PropOffer> offer =
        RoomWindowRules::offerFor(models_.rooms.propOffers(), currentKey());
    if (offerAlert_ && (!offer || offer->id != asked_)) {
        offerAlert_->close();
        offerAlert_->deleteLater();
        offerAlert_ = nullptr;
        asked_.reset();
    }
    if (!offer || offerAlert_ || currentRoom() == nullptr) {
        return;
    }
    asked_ = offer->id;
    auto* alert = new QMessageBox(this);
    alert->setObjectName(QStringLiteral("propOfferAlert"));
    // A long unbroken name wraps instead of widening the alert past the screen.
    PlainText::setText(*alert, RoomWindowRules::offerTitle(*offer));
    QPushButton* accept = alert->addButton(qs(RoomWindowRules::acceptLabel(*offer)), QMessageBox::AcceptRole);
    accept->setObjectName(QStringLiteral("acceptOfferButton"));
    QPushButton* decline = alert->addButton(qs(RoomWindowRules::declineLabel), QMessageBox::RejectRole);
    decline->setObjectName(QStringLiteral("declineOfferButton"));
    alert->setDefaultButton(accept);
    alert->setEscapeButton(decline);
    const QUuid id = offer->id;
    connect(accept, &QPushButton::clicked, this, [this, id] { models_.rooms.acceptProp(id); });
    // Any other way out of the alert declines, as "No Thanks" does.
    connect(alert, &QMessageBox::rejected, this, [this, id] { models_.rooms.declineProp(id); });
    offerAlert_ = alert;
    // The member did not ask for it: it waits beside the room, taking neither the keyboard nor the
    // room's compose field, whatever window the member is typing in.
    alert->setWindowModality(Qt::NonModal);
    KeyboardFocus::present(*alert, WindowOpening::bySession);
}

void RoomWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    handOff();
    refreshOffer();
}

} // namespace velmorin
