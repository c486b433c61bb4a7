#include "app/rooms/room_window.hpp"

#include "app/widgets/face_sizes.hpp"
#include "app/account/report_sheet.hpp"
#include "app/appearance/theme.hpp"
#include "app/frame/follows_room.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_field.hpp"
#include "app/rooms/people_column.hpp"
#include "app/rooms/room_toolbar.hpp"
#include "app/rooms/room_window_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/busy_spinner.hpp"
#include "app/widgets/link_warning.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"
#include "app/widgets/palette_rules.hpp"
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

namespace velmorin {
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

// The reason a room closed, as the server wrote it: plain text, centred, and wrapped at words or,
// inside a word too long for the line, anywhere.
class ReasonLabel : public QWidget {
public:
    ReasonLabel() {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setForegroundRole(QPalette::PlaceholderText);
    }
    void setText(const QString& words) {
        words_ = words;
        // Laid out at its widest: the page centres it and gives it no more.
        setFixedHeight(heightForWidth(maximumWidth()));
        update();
    }
    const QString& text() const { return words_; }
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
        // The server's words, shown as outside text and cut to a paragraph's length: a 10,000-character
        // reason takes a few lines of the page, not its height.
        doc->setPlainText(OutsideText::cutParagraph(words_));
        doc->setTextWidth(width);
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat ink;
        ink.setForeground(palette().color(QPalette::PlaceholderText));
        all.mergeCharFormat(ink);
        return doc;
    }

    QString words_;
};

// The report sheet of a room window, about the room or someone in it: it follows the room, so that
// what it sends is the room as it is now.
class RoomReportSheet : public ReportSheet, public FollowsRoom {
public:
    using ReportSheet::ReportSheet;

    void roomChanged(const RoomInfo& now) override { retarget(RoomWindowRules::followedReport(target(), now)); }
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

RoomWindow::RoomWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string room, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows),
      roomKey_(unicode::lowercased(room)), askedName_(std::move(room)) {
    setObjectName(QStringLiteral("roomWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    // The room.
    auto* roomPage = new QWidget(pages_);
    roomPage->setObjectName(QStringLiteral("roomPage"));
    auto* roomLayout = new QVBoxLayout(roomPage);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->setSpacing(0);
    banner_ = new ReconnectStrip(roomPage);
    banner_->setObjectName(QStringLiteral("reconnectingBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(6, 6, 6, 6);
    bannerRow->setSpacing(4);
    auto* bannerIcon = new QLabel(banner_);
    const QFont caption = TextStyles::font(TextRole::caption);
    PaletteRules::symbol(*bannerIcon, "arrow.triangle.2.circlepath", QFontMetrics(caption).ascent(), QPalette::WindowText);
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    bannerText_ = new QLabel(banner_);
    bannerText_->setObjectName(QStringLiteral("reconnectingText"));
    bannerText_->setFont(caption);
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    bannerRow->addWidget(bannerText_, 1);
    roomLayout->addWidget(banner_);

    columns_ = new QSplitter(Qt::Horizontal, roomPage);
    columns_->setObjectName(QStringLiteral("roomColumns"));
    columns_->setChildrenCollapsible(false);
    rows_ = new QSplitter(Qt::Vertical, columns_);
    rows_->setObjectName(QStringLiteral("roomRows"));
    rows_->setChildrenCollapsible(false);
    FaceSizes::windowColumn(*rows_, 480);

    auto* top = new QWidget(rows_);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    toolbar_ = new RoomToolbar(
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
                    const auto room = models_.rooms.rooms().find(currentKey());
                    if (room != models_.rooms.rooms().end()) {
                        openSheet(RoomSheets::roomSettings(settingsModels(), room->second.info, this));
                    }
                },
            .report = [this](const ReportTarget& target) { report(target); }},
        top);
    topLayout->addWidget(toolbar_);
    scene_ = new SceneView(
        JoinedRoom(RoomInfo{}, {}), models_.account.screenName(), models_.clock,
        SceneView::Actions{
            .onMove =
                [this](double x, double y) {
                    const auto room = models_.rooms.rooms().find(currentKey());
                    if (room != models_.rooms.rooms().end()) {
                        models_.rooms.move(room->second.info.name, x, y);
                    }
                },
            .onDoor =
                [this](const Door& door) {
                    const auto room = models_.rooms.rooms().find(currentKey());
                    if (room == models_.rooms.rooms().end()) {
                        return;
                    }
                    if (editingDoors_) {
                        openSheet(RoomSheets::door(models_.rooms, room->second.info, door, false, this));
                    } else {
                        models_.rooms.walk(room->second.info.name, door);
                    }
                },
            .onDraw = [this](const QRectF& rect) { drawDoor(rect); }},
        top);
    scene_->setMinimumHeight(240);
    scene_->setHidden([this](const std::string& name) { return blocked(name); });
    topLayout->addWidget(scene_, 1);

    auto* bottom = new QWidget(rows_);
    bottom->setMinimumHeight(150);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    links_ = new LinkWarning(this, models_.server);
    log_ = new ChatLog(defaults_, *links_, bottom);
    bottomLayout->addWidget(log_, 1);
    auto* divider = new QFrame(bottom);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    bottomLayout->addWidget(divider);
    auto* composeArea = new QWidget(bottom);
    auto* composeLayout = new QVBoxLayout(composeArea);
    composeLayout->setContentsMargins(8, 8, 8, 8);
    compose_ = new ComposeField(defaults_, qs(RoomWindowRules::prompt), composeArea);
    compose_->setOnSubmit([this] { say(); });
    send_ = new QPushButton(QStringLiteral("Send"), compose_);
    send_->setObjectName(QStringLiteral("sendButton"));
    connect(send_, &QPushButton::clicked, this, &RoomWindow::say);
    compose_->addTrailing(send_);
    connect(compose_, &ComposeField::draftChanged, this, [this] { send_->setEnabled(!compose_->draft().empty()); });
    send_->setEnabled(false);
    composeLayout->addWidget(compose_);
    bottomLayout->addWidget(composeArea);
    rows_->addWidget(top);
    rows_->addWidget(bottom);
    sceneSizes_ = {380 + toolbar_->sizeHint().height(), 220};
    rows_->setSizes(sceneSizes_);

    people_ = new PeopleColumn(models_.rooms, models_.buddyList, models_.account, [this] { return currentKey(); },
                               PeopleColumn::Actions{
                                   .openProfile = [this](const std::string& key) { windows_.open("profile", key); },
                                   .report = [this](const ReportTarget& target) { report(target); },
                                   .close =
                                       [this] {
                                           closing_ = true;
                                           hostWindow()->close();
                                       }},
                               columns_);
    FaceSizes::windowColumn(*people_, 160);
    FaceSizes::hold(*people_, {.maximumWidth = 260});
    columns_->addWidget(rows_);
    columns_->addWidget(people_);
    columns_->setStretchFactor(0, 1);
    columns_->setStretchFactor(1, 0);
    columns_->setSizes({680, 180});
    roomLayout->addWidget(columns_, 1);
    pages_->addWidget(roomPage);

    // The room closed.
    auto* closedIcon = new QLabel;
    PaletteRules::symbol(*closedIcon, "door.left.hand.closed", 44, QPalette::PlaceholderText);
    auto* closedTitle = new QLabel(qs(RoomWindowRules::closedTitle));
    closedTitle->setObjectName(QStringLiteral("closedTitle"));
    TextStyles::give(*closedTitle, TextRole::headline);
    closedTitle_ = closedTitle;
    auto* reason = new ReasonLabel;
    closedReason_ = reason;
    closedReason_->setObjectName(QStringLiteral("closedReason"));
    FaceSizes::hold(*closedReason_, {.minimumWidth = 200, .maximumWidth = 420});
    auto* closedPage = centred(pages_, {closedIcon, closedTitle, closedReason_});
    closedPage->setObjectName(QStringLiteral("closedPage"));
    pages_->addWidget(closedPage);

    // Waiting for the server.
    auto* spinner = new BusySpinner(20);
    auto* entering = new QLabel(qs(RoomWindowRules::enteringText));
    entering->setObjectName(QStringLiteral("enteringText"));
    entering->setForegroundRole(QPalette::PlaceholderText);
    auto* enteringPage = centred(pages_, {spinner, entering});
    enteringPage->setObjectName(QStringLiteral("enteringPage"));
    pages_->addWidget(enteringPage);

    Rooms& rooms = models_.rooms;
    const auto mine = [this](void (RoomWindow::*then)()) {
        return [this, then](const std::string& key) {
            if (key == currentKey()) {
                (this->*then)();
            }
        };
    };
    connect(&rooms, &Rooms::roomsChanged, this, &RoomWindow::refresh);
    connect(&rooms, &Rooms::roomAdded, this, mine(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomRemoved, this, mine(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomInfoChanged, this, mine(&RoomWindow::refresh));
    connect(&rooms, &Rooms::roomClosedChanged, this, &RoomWindow::refresh);
    connect(&rooms, &Rooms::linesAppended, this, &RoomWindow::linesAppended);
    connect(&rooms, &Rooms::linesReplaced, this, mine(&RoomWindow::readLines));
    connect(&rooms, &Rooms::occupantsChanged, this, &RoomWindow::occupantsChanged);
    connect(&rooms, &Rooms::occupantChanged, this, [this](const std::string& key, const std::string& person) {
        if (key != currentKey()) {
            return;
        }
        if (const auto room = models_.rooms.rooms().find(key); room != models_.rooms.rooms().end()) {
            scene_->setPerson(room->second, person);
        }
    });
    // A rename is the same room: this window follows it in place, with its draft, and keeps the keys
    // wherever the member has them. Only a walk the member takes moves to another window. A window
    // that had the new name shows a room the member is no longer in (closed, left over from signing
    // off, or still being entered): it gives the name up and keeps what it shows.
    connect(&rooms, &Rooms::roomRenamed, this, [this](const std::string& before, const std::string& after) {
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
    });
    connect(&rooms, &Rooms::walkedToChanged, this, [this] {
        if (isVisible()) {
            handOff();
        }
    });
    connect(&rooms, &Rooms::propOffersChanged, this, &RoomWindow::refreshOffer);
    connect(&rooms, &Rooms::propOfferChanged, this, &RoomWindow::refreshOffer);
    // A change to the blocked list redraws the room only when it blocks or unblocks someone in it.
    connect(&models_.buddyList, &BuddyList::blockedChanged, this, [this] {
        std::vector<std::string> here = blockedHere();
        if (here == blockedHere_) {
            return;
        }
        blockedHere_ = std::move(here);
        readLines();
        occupantsChanged(currentKey());
    });
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &RoomWindow::refreshBanner);
    connect(&models_.account, &Account::screenNameChanged, this, [this] {
        scene_->setMe(models_.account.screenName());
        log_->setMe(models_.account.screenName());
    });
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == qs(RoomWindowRules::textOnlySetting)) {
            refresh();
        } else if (key == qs(ChatLogSwitches::emoticonsKey) || key == QStringLiteral("format.showOthers")) {
            scene_->setBalloonSettings({.emoticons = defaults_.flag(ChatLogSwitches::emoticonsKey).value_or(true),
                                        .showStyles = defaults_.flag("format.showOthers").value_or(true)});
        }
    });
    scene_->setBalloonSettings({.emoticons = defaults_.flag(ChatLogSwitches::emoticonsKey).value_or(true),
                                .showStyles = defaults_.flag("format.showOthers").value_or(true)});
    log_->setMe(models_.account.screenName());
    refresh();
    readLines();
    refreshOffer();
}

RoomWindow::~RoomWindow() = default;

QMessageBox* RoomWindow::offerAlert() const { return offerAlert_; }

QString RoomWindow::closedReason() const { return static_cast<ReasonLabel*>(closedReason_)->text(); }

std::string RoomWindow::currentKey() const { return models_.rooms.currentRoomKey(roomKey_); }

RoomSettingsSheet::Models RoomWindow::settingsModels() const {
    return {.rooms = models_.rooms,
            .account = models_.account,
            .operators = models_.operators,
            .uploads = models_.uploads,
            .server = ServerCapabilities::of(models_.connection)};
}

QWidget* RoomWindow::hostWindow() const { return window() != this ? window() : const_cast<RoomWindow*>(this); }

bool RoomWindow::blocked(const std::string& name) const { return models_.buddyList.isBlocked(name); }

std::vector<std::string> RoomWindow::blockedHere() const {
    std::vector<std::string> here;
    const auto room = models_.rooms.rooms().find(currentKey());
    if (room == models_.rooms.rooms().end()) {
        return here;
    }
    const BuddyList& buddies = models_.buddyList;
    for (const auto& [key, occupant] : room->second.occupants) {
        if (buddies.isBlocked(occupant.name)) {
            here.push_back(occupant.name);
        }
    }
    for (const ChatLine& line : room->second.log) {
        if (line.kind == ChatLine::Kind::message && buddies.isBlocked(line.from)) {
            here.push_back(line.from);
        }
    }
    return here;
}

void RoomWindow::setAside() {
    const auto closed = models_.rooms.roomClosed().find(roomKey_);
    setAsideReason_ = closed != models_.rooms.roomClosed().end() ? closed->second : std::string();
    // No room has an empty name: nothing the session does to rooms reaches this window again.
    roomKey_.clear();
    refresh();
}

void RoomWindow::refresh() {
    showRoom();
    followRoom();
}

void RoomWindow::followRoom() {
    if (!sheet_) {
        return;
    }
    // The window's own room, not the one a walk leads to: a sheet never passes to another room.
    const auto room = setAsideReason_ ? models_.rooms.rooms().end() : models_.rooms.rooms().find(roomKey_);
    if (room == models_.rooms.rooms().end()) {
        // Nothing the sheet sends could reach a room the member is no longer in; the page says why.
        sheet_->close();
        return;
    }
    if (auto* follower = dynamic_cast<FollowsRoom*>(sheet_.data())) {
        follower->roomChanged(room->second.info);
    }
}

void RoomWindow::showRoom() {
    if (setAsideReason_) {
        static_cast<ReasonLabel*>(closedReason_)->setText(qs(*setAsideReason_));
        pages_->setCurrentIndex(1);
        refreshBanner();
        return;
    }
    const std::string key = currentKey();
    const JoinedRooms& rooms = models_.rooms.rooms();
    switch (RoomWindowRules::shown(rooms, models_.rooms.roomClosed(), key)) {
    case RoomWindowRules::Shown::room: {
        const JoinedRoom& room = rooms.at(key);
        const OutsideText::Sentence title = RoomWindowRules::title(room.info);
        setWindowTitle(PlainText::title(title));
        hostWindow()->setWindowTitle(PlainText::title(title));
        const bool textOnly = isTextOnly();
        toolbar_->showRoom(room.info, textOnly, editingDoors_);
        showTextOnly(textOnly);
        scene_->setRoom(room);
        scene_->setEditingDoors(editingDoors_);
        people_->refresh();
        entered_ = true;
        if (pages_->currentIndex() != 0) {
            pages_->setCurrentIndex(0);
            readLines();
        }
        break;
    }
    case RoomWindowRules::Shown::closed:
        static_cast<ReasonLabel*>(closedReason_)->setText(qs(models_.rooms.roomClosed().at(key)));
        if (!entered_) {
            closedTitle_->setText(qs(RoomWindowRules::notEnteredTitle));
            const QString title = PlainText::title(OutsideText::sentence("%1", {askedName_}));
            setWindowTitle(title);
            hostWindow()->setWindowTitle(title);
        }
        pages_->setCurrentIndex(1);
        break;
    case RoomWindowRules::Shown::entering:
        pages_->setCurrentIndex(2);
        break;
    }
    refreshBanner();
}

void RoomWindow::refreshBanner() {
    const auto room = models_.rooms.rooms().find(currentKey());
    const bool reconnecting = models_.connection.state() == ConnectionStatus::State::reconnecting;
    banner_->setVisible(reconnecting && room != models_.rooms.rooms().end());
    if (room != models_.rooms.rooms().end()) {
        // The room's name in the strip's sentence, on one line and cut to a line's length.
        PlainByDefault::setMixedText(*bannerText_, RoomWindowRules::reconnectingText(room->second.info).pieces);
    }
}

void RoomWindow::readLines() {
    const auto room = models_.rooms.rooms().find(currentKey());
    if (room == models_.rooms.rooms().end()) {
        shown_.clear();
        read_ = 0;
        log_->setLines(shown_);
        return;
    }
    shown_ = RoomWindowRules::shownLines(room->second.log, [this](const std::string& name) { return blocked(name); });
    read_ = room->second.log.size();
    log_->setLines(shown_);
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
    for (int row = first; row <= last; ++row) {
        const ChatLine& line = log[static_cast<std::size_t>(row)];
        if (!(line.kind == ChatLine::Kind::message && blocked(line.from))) {
            shown_.push_back(line);
        }
    }
    read_ = static_cast<std::size_t>(last) + 1;
    if (shown_.size() > before) {
        log_->linesAppended(shown_, static_cast<int>(before), static_cast<int>(shown_.size()) - 1);
    }
}

void RoomWindow::occupantsChanged(const std::string& key) {
    if (key != currentKey()) {
        return;
    }
    const auto room = models_.rooms.rooms().find(key);
    if (room != models_.rooms.rooms().end()) {
        scene_->setRoom(room->second);
    }
}

void RoomWindow::say() {
    const std::string draft = compose_->draft();
    if (draft.empty()) {
        return;
    }
    const auto room = models_.rooms.rooms().find(roomKey_);
    if (room == models_.rooms.rooms().end()) {
        return;
    }
    models_.rooms.say(room->second.info.name, draft, FormattingSettings::myStyle(defaults_, compose_->spans(), draft));
    compose_->setDraft({}, {});
}

void RoomWindow::handOff() {
    const std::string key = currentKey();
    if (key == roomKey_ || closing_) {
        return;
    }
    closing_ = true;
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
    QWidget* top = rows_->widget(0);
    scene_->setVisible(!on);
    if (on) {
        // The top is the toolbar alone; the conversation takes the rest, and gives it back after.
        // Before the window is first laid out the split has no sizes yet: the starting ones stay.
        if (const QList<int> now = rows_->sizes(); now.value(0) + now.value(1) > 0) {
            sceneSizes_ = now;
        }
        top->setMaximumHeight(toolbar_->sizeHint().height());
        const QList<int> sizes = rows_->sizes();
        rows_->setSizes({top->maximumHeight(), sizes.value(0) + sizes.value(1) - top->maximumHeight()});
    } else {
        top->setMaximumHeight(QWIDGETSIZE_MAX);
        rows_->setSizes(sceneSizes_);
    }
}

bool RoomWindow::isTextOnly() const {
    const auto room = models_.rooms.rooms().find(currentKey());
    if (room == models_.rooms.rooms().end()) {
        return false;
    }
    return RoomWindowRules::isTextOnly(defaults_.string(RoomWindowRules::textOnlySetting).value_or(std::string()),
                                       room->second.info);
}

void RoomWindow::setTextOnly(bool on) {
    const auto room = models_.rooms.rooms().find(currentKey());
    if (room == models_.rooms.rooms().end()) {
        return;
    }
    const std::string setting = defaults_.string(RoomWindowRules::textOnlySetting).value_or(std::string());
    defaults_.set(RoomWindowRules::textOnlySetting, RoomWindowRules::withTextOnly(setting, room->second.info, on));
    refresh();
}

void RoomWindow::setEditingDoors(bool on) {
    editingDoors_ = on;
    scene_->setEditingDoors(on);
    refresh();
}

void RoomWindow::drawDoor(const QRectF& rect) {
    const auto room = models_.rooms.rooms().find(currentKey());
    if (room == models_.rooms.rooms().end()) {
        return;
    }
    const RoomInfo& info = room->second.info;
    const Door door = RoomWindowRules::newDoor(
        RoomWindowRules::newDoorID(QDateTime::currentSecsSinceEpoch(), info.doors.value_or(std::vector<Door>{})), rect.x(),
        rect.y(), rect.width(), rect.height());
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
    const std::optional<PropOffer> offer = RoomWindowRules::offerFor(models_.rooms.propOffers(), currentKey());
    if (offerAlert_ && (!offer || offer->id != asked_)) {
        offerAlert_->close();
        offerAlert_->deleteLater();
        offerAlert_ = nullptr;
        asked_.reset();
    }
    if (!offer || offerAlert_ || !models_.rooms.rooms().contains(currentKey())) {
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
