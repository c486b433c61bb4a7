/*
 * Shows the room directory as a tree of categories and rooms, with a field for entering a room by
 * name and buttons for a new room and a refresh. DirectoryModel holds the grouped rooms, and
 * `places_` and `sources_` link each directory index with its row, so that one changed room can be
 * updated or moved without a reset. Delegate measures and draws the rows from that model. The
 * window asks the server when it is shown, and signals from the session's models lead to its
 * refresh methods, which update the model, the header and the note.
 */
#include "app/rooms/directory_window.hpp"

#include "app/appearance/theme.hpp"
#include "app/frame/window_registry.hpp"
#include "app/rooms/room_sheets.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/let_go_note.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmorin {
namespace {

constexpr int padding = 6;
// The width kept at a row's trailing end for the count and the people symbol.
constexpr int trailingWidth = 56;
// The most lines a category, a room's name and its topic take in a row.
constexpr int categoryLines = 2;
constexpr int nameLines = 2;
constexpr int detailLines = 3;

// A row's outside text laid out at a width, as a line shows it (outside_text.hpp): lines break between
// words, and inside a word only when it is longer than the line, and a text longer than `mostLines`
// ends in an ellipsis. Measured and drawn by the one layout, so a row is as tall as what it draws.
class WrappedText {
public:
    WrappedText(const QString& text, const QFont& font, int width, int mostLines)
        : layout_(OutsideText::line(text), font) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Set before layOut, which breaks the lines by this option.
        layout_.setTextOption(option);
        height_ = TextLines::layOut(layout_, width, mostLines);
    }
    int height() const { return height_; }
    // The widest of its lines, as they are drawn.
    int naturalWidth() const {
        qreal widest = 0;
        for (int index = 0; index < layout_.lineCount(); ++index) {
            widest = std::max(widest, layout_.lineAt(index).naturalTextWidth());
        }
        // Rounded up, so that a mark placed after the text doesn't touch its last fraction of a
        // pixel.
        return static_cast<int>(std::ceil(widest));
    }
    void draw(QPainter& painter, QPoint at) const { TextLines::draw(painter, layout_, at); }

private:
    QTextLayout layout_;
    int height_ = 0;
};

// The topic and the owner's room within the detail's lines, each outside piece cut on its own.
QString shownDetail(const RoomInfo& room, int width) {
    return OutsideTextItems::fittedSentence(
        DirectoryRules::detail(room), QFontMetrics(TextStyles::font(TextRole::caption)), width, detailLines);
}

} // namespace

// The index tables are dropped even when the categories are equal, because a directory in another
// order can group into the same categories. Until setDirectory fills them again, changeRoom
// declines every index. Equal categories cause no reset, so the views keep their selection.
void DirectoryModel::setCategories(std::vector<DirectoryRules::Category> categories) {
    places_.clear();
    sources_.clear();
    if (categories == categories_) {
        return;
    }
    beginResetModel();
    categories_ = std::move(categories);
    endResetModel();
}

void DirectoryModel::setDirectory(const std::vector<RoomInfo>& directory,
                                  const std::vector<std::string>& topics) {
    setCategories(DirectoryRules::categories(directory, topics));
    // Each row traced back to its room of the directory by name, which the server keeps one of.
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t index = 0; index < directory.size(); ++index) {
        byName.try_emplace(unicode::lowercased(OutsideText::bytes(directory[index].name)), index);
    }
    // One slot for each directory index, empty until the room's row is found.
    places_.assign(directory.size(), std::nullopt);
    sources_.assign(categories_.size(), {});
    for (std::size_t category = 0; category < categories_.size(); ++category) {
        for (std::size_t row = 0; row < categories_[category].rooms.size(); ++row) {
            const auto found =
                byName.find(unicode::lowercased(OutsideText::bytes(categories_[category].rooms[row].name)));
            // A name that isn't found, or whose place is already taken, can't be traced to one
            // row. Both tables are then given up as a whole, changeRoom returns false and the
            // window falls back to a full refresh.
            if (found == byName.end() || places_[found->second]) {
                places_.clear();
                sources_.clear();
                return;
            }
            places_[found->second] = Place{category, row};
            // The rows are visited in order, so the entry's position in `sources_[category]` is
            // the row itself.
            sources_[category].push_back(found->second);
        }
    }
}

// Updates one room without a reset, or returns false with nothing changed: for an index outside
// the table, a room without a place, or a category other than the one it stands under. The caller
// then has to rebuild. The other rooms must already be in roomBefore order, as categories leaves
// them, because the new place is found by binary search.
bool DirectoryModel::changeRoom(int index, const RoomInfo& room) {
    if (index < 0 || static_cast<std::size_t>(index) >= places_.size() || !places_[index] ||
        categories_[places_[index]->category].name != room.category) {
        return false;
    }
    const auto [category, row] = *places_[index];
    std::vector<RoomInfo>& rooms = categories_[category].rooms;
    std::vector<std::size_t>& sources = sources_[category];
    const QModelIndex parent = createIndex(static_cast<int>(category), 0, quintptr(0));
    // Where the room goes among the others, which are in order: past those it doesn't sort before.
    const auto begin = rooms.begin();
    const auto place = static_cast<std::ptrdiff_t>(row);
    // The rooms above are searched first. The room's old record is left out of both searches,
    // since it may no longer tell where the room belongs.
    std::size_t to = static_cast<std::size_t>(
        std::upper_bound(begin, begin + place, room, DirectoryRules::roomBefore) - begin);
    if (to == row) {
        // No room above has to follow it, so the rooms below are searched, less one for the row it
        // leaves. In A, B, C, E with B renamed to D, the search stops at E, index 3, and the room
        // goes to 2.
        to = static_cast<std::size_t>(
                 std::upper_bound(begin + place + 1, rooms.end(), room, DirectoryRules::roomBefore) - begin) -
             1;
    }
    // The order holds, so only the record is replaced and its row drawn again.
    if (to == row) {
        rooms[row] = room;
        const QModelIndex changed = this->index(static_cast<int>(row), 0, parent);
        emit dataChanged(changed, changed);
        return true;
    }
    // Moved as one row: the views keep their selection and the keys on it.
    const int from = static_cast<int>(row);
    // Qt takes the destination as the row to insert before, counted while the moved row is still
    // in place: a move from 1 to 2 passes 3, and one from 2 to 1 passes 1.
    beginMoveRows(parent, from, from, parent, static_cast<int>(to > row ? to + 1 : to));
    const auto step = to > row ? 1 : -1;
    // Each room between the old and the new row shifts one step into the gap. Its source and its
    // place shift with it, so that the two tables stay each other's inverse.
    for (std::size_t at = row; at != to; at += step) {
        rooms[at] = std::move(rooms[at + step]);
        sources[at] = sources[at + step];
        places_[sources[at]]->row = at;
    }
    rooms[to] = room;
    sources[to] = static_cast<std::size_t>(index);
    places_[index]->row = to;
    endMoveRows();
    // A move tells the views only about position, so the changed record is announced separately at
    // its new row.
    const QModelIndex changed = this->index(static_cast<int>(to), 0, parent);
    emit dataChanged(changed, changed);
    return true;
}

// Null for an invalid index and for a category's row, which callers use to tell the two kinds of
// row apart. The pointer leads into `categories_`, so it must not be kept across a change of the
// model.
const RoomInfo* DirectoryModel::room(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0) {
        return nullptr;
    }
    const auto& rooms = categories_.at(index.internalId() - 1).rooms;
    return &rooms.at(static_cast<std::size_t>(index.row()));
}

QModelIndex DirectoryModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || row >= rowCount(parent)) {
        return {};
    }
    // A category's index carries the id 0 and a room's index its category's row plus 1, so a room
    // under category 2 carries 3. room and parent take the 1 off again, and rowCount tells a room
    // by an id other than 0.
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row() + 1) : 0);
}

QModelIndex DirectoryModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int DirectoryModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(categories_.size());
    }
    // Rooms are leaves: without this, the row of a room would be read as the row of a category.
    if (parent.internalId() != 0) {
        return 0;
    }
    return static_cast<int>(categories_.at(static_cast<std::size_t>(parent.row())).rooms.size());
}

QVariant DirectoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Null here means a category, whose row then indexes `categories_` directly.
    const RoomInfo* info = room(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return info != nullptr ? OutsideText::itemText(info->name)
                               : qs(categories_.at(static_cast<std::size_t>(index.row())).name);
    case Qt::ToolTipRole:
        return info != nullptr && info->hidden.value_or(false) ? QVariant(qs(DirectoryRules::hiddenTip))
                                                               : QVariant();
    default:
        return {};
    }
}

// A room's row: pin, name (wrapping when one long word), lock and "Hidden" over the topic and owner;
// the count and the people symbol at the trailing end. A category's row is its name.
class DirectoryWindow::Delegate : public OutsideTextItems {
public:
    Delegate(const DirectoryModel& model, QObject* parent) : OutsideTextItems(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style draws the item from a copy without its text, so the background and selection
        // look native while the words are drawn below.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        // Both ways out restore the painter, which the view goes on to use for other rows.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const auto [ink, secondary] = PaletteRules::rowInks(option);
        const RoomInfo* room = model_.room(index);
        const QRect area = option.rect.adjusted(padding, padding / 2, -padding, -padding / 2);
        if (room == nullptr) {
            painter->setPen(ink);
            const WrappedText words(index.data().toString(), TextStyles::font(TextRole::headline),
                                    area.width(), categoryLines);
            // The words are centred by their full height, so a category of two lines stays in the
            // middle of its row.
            words.draw(*painter, QPoint(area.left(), area.center().y() - words.height() / 2));
            painter->restore();
            return;
        }
        // The name's width already has the marks' share taken off, so the pin can push the name
        // along without taking space from the trailing count.
        const Lines lines = measure(*room, option.rect.width(), option.fontMetrics);
        const QFont small = TextStyles::font(TextRole::caption2);
        const int iconSide = QFontMetrics(small).ascent();
        int x = area.left();
        // Symbols are made at the ratio of the device painted on, to stay sharp on a dense screen.
        const double dpr = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        if (room->pinned.value_or(false)) {
            painter->drawPixmap(x, area.top() + 3,
                                Symbols::pixmap("pin.fill", iconSide, Theme::current().gold(), dpr));
            x += iconSide + 4;
        }
        painter->setPen(ink);
        WrappedText(OutsideText::line(room->name), nameFont(), lines.nameWidth, nameLines)
            .draw(*painter, QPoint(x, area.top()));
        // The marks follow the name's drawn width and not the width it was allowed: a name 90 wide
        // with 200 allowed puts the first mark at x + 94.
        int after = x + std::min(lines.nameWidth, lines.nameNatural) + 4;
        if (room->locked.value_or(false)) {
            painter->drawPixmap(after, area.top() + 3,
                                Symbols::pixmap("lock.fill", iconSide, secondary, dpr));
            after += iconSide + 4;
        }
        if (room->hidden.value_or(false)) {
            painter->setFont(small);
            const QFontMetrics metrics(small);
            // The added 8 leaves 4 on each side of the centred word.
            const QRectF capsule(after, area.top() + 1,
                                 metrics.horizontalAdvance(QStringLiteral("Hidden")) + 8, metrics.height());
            painter->setPen(Qt::NoPen);
            // A fifth of the orange that reads on this row, as it is painted.
            QColor tint = Theme::orange(option.palette);
            tint.setAlphaF(0.2F);
            painter->setBrush(tint);
            painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter->setPen(ink);
            painter->drawText(capsule, Qt::AlignCenter, QStringLiteral("Hidden"));
        }
        const QString detail = shownDetail(*room, lines.detailWidth);
        if (!detail.isEmpty()) {
            painter->setPen(secondary);
            // Starts at the row's left edge, not after the pin, and 2 below the name, however many
            // lines that took.
            WrappedText(detail, TextStyles::font(TextRole::caption), lines.detailWidth, detailLines)
                .draw(*painter, QPoint(area.left(), area.top() + lines.name + 2));
        }
        painter->setFont(TextStyles::font(TextRole::body));
        painter->setPen(secondary);
        const int captionSide = QFontMetrics(TextStyles::font(TextRole::caption)).ascent();
        // The count's box ends 4 before the people symbol. With a symbol 12 wide the box is 56 -
        // 12 - 4 = 40 wide, and numbers line up at its right.
        const QRect trailing(area.right() - trailingWidth, area.top(), trailingWidth - captionSide - 4,
                             area.height());
        painter->drawText(trailing, Qt::AlignRight | Qt::AlignVCenter, QString::number(room->count));
        painter->drawPixmap(area.right() - captionSide, area.center().y() - captionSide / 2,
                            Symbols::pixmap("person.2.fill", captionSide, secondary, dpr));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height depends on where the text wraps, so a width is needed first: it comes from
        // the view, or is 380 without one.
        const int width = option.widget != nullptr ? option.widget->width() - 40 : 380;
        const RoomInfo* room = model_.room(index);
        if (room == nullptr) {
            const WrappedText words(index.data().toString(), TextStyles::font(TextRole::headline),
                                    std::max(40, width - 2 * padding), categoryLines);
            return {width, words.height() + padding};
        }
        const Lines lines = measure(*room, width, option.fontMetrics);
        // The gap of 2 counts only when there is a detail, as in paint. A name 18 high and a
        // detail 14 high give 18 + 16 + 6 = 40.
        return {width, lines.name + (lines.detail > 0 ? lines.detail + 2 : 0) + padding};
    }

private:
    // Heights and wrapping widths in pixels. `nameNatural` is the widest line the name really
    // takes, and `detail` stays 0 when there is no detail text.
    struct Lines {
        int name = 0;
        int nameWidth = 0;
        int nameNatural = 0;
        int detail = 0;
        int detailWidth = 0;
    };
    // Shared by measure and paint, so that the name is measured in the weight it is drawn in.
    static QFont nameFont() {
        QFont font = TextStyles::font(TextRole::body);
        font.setWeight(QFont::Medium);
        return font;
    }
    // Works out a row's text for both sizeHint and paint, so a change to the widths or marks here
    // reaches the two together. Marks drawn in paint need their share in `marks`, or the name runs
    // into them.
    Lines measure(const RoomInfo& room, int rowWidth, const QFontMetrics&) const {
        const int iconSide = QFontMetrics(TextStyles::font(TextRole::caption2)).ascent();
        // A row 340 wide leaves 340 - 12 - 56 - 4 = 268 for text. The floor of 40 keeps the width
        // positive in a very narrow view.
        const int text = std::max(40, rowWidth - 2 * padding - trailingWidth - 4);
        Lines lines;
        const int marks = (room.pinned.value_or(false) ? iconSide + 4 : 0) +
                          (room.locked.value_or(false) ? iconSide + 4 : 0) +
                          (room.hidden.value_or(false) ? 50 : 0);
        // With 268 for text and icons 9 wide, a pin and a lock take 26 and leave the name 242.
        lines.nameWidth = std::max(40, text - marks);
        const WrappedText name(OutsideText::line(room.name), nameFont(), lines.nameWidth, nameLines);
        lines.name = name.height();
        lines.nameNatural = name.naturalWidth();
        const QString detail = shownDetail(room, text);
        // The detail has the whole text width, since the marks stand only beside the name.
        lines.detailWidth = text;
        if (!detail.isEmpty()) {
            lines.detail =
                WrappedText(detail, TextStyles::font(TextRole::caption), text, detailLines).height();
        }
        return lines;
    }

    const DirectoryModel& model_;
};

DirectoryWindow::DirectoryWindow(Models models, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), models_(models), windows_(windows), model_(std::make_unique<DirectoryModel>()) {
    setObjectName(QStringLiteral("directoryWindow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in this one child, so that refreshState can disable it all at once without
    // disabling the window itself.
    content_ = new QWidget(this);
    outer->addWidget(content_);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new HeaderStrip(qs(DirectoryRules::title), std::nullopt, content_);
    header_->setObjectName(QStringLiteral("directoryHeader"));
    layout->addWidget(header_);
    list_ = new QTreeView(content_);
    list_->setObjectName(QStringLiteral("directoryList"));
    // The view doesn't own its model; `model_` keeps it.
    list_->setModel(model_.get());
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // The member can't fold a category, so the code has to open them all after each reset.
    list_->setItemsExpandable(false);
    // Wrapped names and details give rows different heights, so each has to be measured on its
    // own.
    list_->setUniformRowHeights(false);
    list_->setWordWrap(true);
    list_->setExpandsOnDoubleClick(false);
    // setItemDelegate takes no ownership, so the list is made the delegate's parent.
    list_->setItemDelegate(new Delegate(*model_, list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Null for a category, so a double click on one does nothing.
        if (const RoomInfo* room = model_->room(index)) {
            enter(OutsideText::bytes(room->name));
        }
    });
    // Connected after setModel, so the view has handled the reset, which forgets the open rows,
    // before they are expanded.
    connect(model_.get(), &QAbstractItemModel::modelReset, list_, &QTreeView::expandAll);
    layout->addWidget(list_, 1);
    // How many rooms the server put the member in unasked the session's bound let go.
    letGo_ = LetGoNote::make(QStringLiteral("roomsLetGo"), content_);
    layout->addWidget(letGo_);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    auto* row = new QWidget(content_);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 8, 8, 8);
    name_ = new QLineEdit(row);
    name_->setObjectName(QStringLiteral("roomNameField"));
    name_->setPlaceholderText(qs(DirectoryRules::namePrompt));
    name_->setToolTip(qs(DirectoryRules::nameTip));
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        // Copied out before the field is cleared, which happens even when enter finds only blanks.
        const std::string typed = name_->text().toStdString();
        enter(typed);
        name_->clear();
    });
    rowLayout->addWidget(name_, 1);
    newRoom_ = new QPushButton(QStringLiteral("New Room\u2026"), row);
    newRoom_->setObjectName(QStringLiteral("newRoomButton"));
    connect(newRoom_, &QPushButton::clicked, this, [this] {
        // The server's capabilities are read at each click, so the sheet gets those of the current
        // connection. The callback holds a plain pointer to the registry, which must outlive the
        // sheet.
        RoomSheets::newRoom({.rooms = models_.rooms,
                             .server = ServerCapabilities::of(models_.connection),
                             .openRoom =
                                 [windows = &windows_](const std::string& key, WindowOpening opening) {
                                     windows->open("room", key, opening);
                                 }},
                            this)
            ->open();
    });
    rowLayout->addWidget(newRoom_);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), row);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh_, &QPushButton::clicked, this, &DirectoryWindow::refreshFromServer);
    rowLayout->addWidget(refresh_);
    layout->addWidget(row);

    connect(&models_.rooms, &Rooms::directoryChanged, this, &DirectoryWindow::refresh);
    connect(&models_.rooms, &Rooms::directoryRoomChanged, this, &DirectoryWindow::roomChanged);
    // The topics decide the order of the categories, so a change in them takes the same full
    // refresh as a new directory.
    connect(&models_.rooms, &Rooms::topicCategoriesChanged, this, &DirectoryWindow::refresh);
    connect(&models_.rooms, &Rooms::roomRemoved, this, &DirectoryWindow::refreshLetGo);
    connect(&models_.connection, &ConnectionStatus::statsChanged, this, &DirectoryWindow::refreshState);
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &DirectoryWindow::refreshState);
    // The signals tell only of later changes, so what the session already knows is shown by
    // calling each refresh once.
    refresh();
    refreshState();
    refreshLetGo();
}

DirectoryWindow::~DirectoryWindow() = default;

// Hands the model the whole directory and the topics. This also rebuilds the index tables
// roomChanged depends on, even when equal categories cause no reset.
void DirectoryWindow::refresh() {
    model_->setDirectory(models_.rooms.directory(), models_.rooms.topicCategories());
    list_->expandAll();
}

// Tries to change the single row, which keeps the selection, and rebuilds everything when the
// index is out of range or the model declines, as it does when the room has changed category.
void DirectoryWindow::roomChanged(int index) {
    const std::vector<RoomInfo>& directory = models_.rooms.directory();
    if (index < 0 || static_cast<std::size_t>(index) >= directory.size() ||
        !model_->changeRoom(index, directory[static_cast<std::size_t>(index)])) {
        refresh();
    }
}

void DirectoryWindow::refreshLetGo() {
    LetGoNote::show(*letGo_, {{models_.rooms.unaskedRoomsLetGo(), "room was", "rooms were"}});
}

// Both the statistics and the connection state lead here, and either signal updates the subtitle
// and the enabled state together.
void DirectoryWindow::refreshState() {
    header_->setSubtitle(qs(DirectoryRules::subtitle(models_.connection.stats())));
    content_->setEnabled(models_.connection.state() == ConnectionStatus::State::signedOn);
}

// Serves both the double click and the typed name. Blank text is ignored; otherwise the same
// trimmed name is used to join and to open the window, without checking a result in between.
void DirectoryWindow::enter(const std::string& name) {
    const std::optional<std::string> room = DirectoryRules::enteredName(name);
    if (!room) {
        return;
    }
    models_.rooms.join(*room);
    windows_.open("room", *room);
}

// Nothing is read back here: the list and the subtitle follow through the signals connected in the
// constructor.
void DirectoryWindow::refreshFromServer() {
    models_.rooms.listRooms();
    models_.rooms.getStats();
}

// Unlike the category picker, this doesn't leave out spontaneous shows, so restoring the minimised
// window asks the server again.
void DirectoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshFromServer();
}

} // namespace velmorin
