/*
 * Builds a list of rooms beside the chosen room's detail and turns clicks there into admin
 * actions. Loaded data goes through take into rooms_ and categories_, and refill then redraws the
 * table and the detail from them. The chosen room lives in rooms_, and the button handlers look it
 * up at the moment of the click. Typed text is mirrored into filter_, newOwner_ and reason_, which
 * the handlers read instead of the fields. fillTable has to run after the rooms change and before
 * the filter is applied, because folded_ is matched to the rows by position.
 */
#include "app/admin/rooms_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/rooms_pane_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include "app/widgets/text/outside_text_items.hpp"
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Item data passed from nameCell to RoomNameDelegate. They start one above Qt::UserRole, clear of
// Qt's own roles and of UserRole itself.
enum Role { pinnedRole = Qt::UserRole + 1, hiddenRole };

// The "Room" column: a gold pin before a pinned room's name, an orange crossed-out eye after a hidden
// one's.
class RoomNameDelegate : public OutsideTextItems {
public:
    using OutsideTextItems::OutsideTextItems;

    // The style draws the cell without its text, then pin, name and eye are painted over it from
    // left to right. For a cell 200 wide starting at 0, the inset leaves 4 to 196. A pin takes 16
    // (12 and a gap of 4), so the name starts at 20 with 176 left, and a hidden room's name is cut
    // to 160 to keep space for the eye.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString name = OutsideText::line(item.text);
        // With the text emptied, the style paints just the background, selection and focus. Left
        // in, the name would be drawn twice, once without room for the pin.
        item.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view != nullptr ? view->style() : nullptr;
        if (style != nullptr) {
            style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        }
        // The symbols are asked for at the device's pixel ratio, so that they stay sharp on dense
        // screens.
        const double ratio = painter->device()->devicePixelRatioF();
        QRect room = item.rect.adjusted(4, 0, -4, 0);
        const int side = 12;
        // Paired with the restore at the end: the pen set below would otherwise carry over to
        // whatever this painter draws next.
        painter->save();
        if (index.data(pinnedRole).toBool()) {
            painter->drawPixmap(room.left(), room.center().y() - side / 2,
                                Symbols::pixmap("pin.fill", side, Theme::current().gold(), ratio));
            room.setLeft(room.left() + side + 4);
        }
        const bool hidden = index.data(hiddenRole).toBool();
        // The eye's width is held back before eliding, so a long name is shortened and the eye
        // still fits inside the cell.
        const QString shown =
            item.fontMetrics.elidedText(name, Qt::ElideRight, room.width() - (hidden ? side + 4 : 0));
        // The text was taken away from the style, so the selected colour has to be chosen here.
        // Without it a selected row would show its name in the ordinary text colour on the
        // highlight.
        painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::Text));
        painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (hidden) {
            // Placed by the width of the shortened text, so the eye follows the name directly and
            // not the column's edge.
            painter->drawPixmap(room.left() + item.fontMetrics.horizontalAdvance(shown) + 4,
                                room.center().y() - side / 2,
                                Symbols::pixmap("eye.slash", side, AdminLook::orange(item.palette), ratio));
        }
        painter->restore();
    }
};

// The room's name, marked pinned and hidden for its delegate.
AdminCell nameCell(const AdminRoom& room, int) {
    // The flags leave out Qt::ItemIsEditable, so a double click can't open an editor on the name.
    // The two marks are stored as item data because the delegate sees the model index and not the
    // room.
    auto* name = new QTableWidgetItem;
    name->setData(Qt::DisplayRole, OutsideText::itemText(room.name));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    name->setData(pinnedRole, room.pinned);
    name->setData(hiddenRole, room.hidden);
    if (room.hidden) {
        name->setToolTip(QStringLiteral("Hidden from the directory"));
    }
    return name;
}

// Red while a report is open.
AdminCell reportsCell(const AdminRoom& room, int) {
    // Past reports alone don't raise the alarm: a room with 3 reports and none open shows its 3 in
    // the secondary ink.
    return AdminCell::inked(AdminRoomsRules::reportsCell(room), AdminRoomsRules::reportsAlarming(room)
                                                                    ? PaletteRules::Ink::destructive
                                                                    : PaletteRules::Ink::secondary);
}

// The colour is a palette role, so it follows palette changes. Top alignment keeps the label level
// with the first line when the value beside it, such as a long topic, wraps.
QLabel* secondary(const QString& text) {
    auto* label = new QLabel(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The detail's rows, in order, with their labels.
enum Row { categoryRow, topicRow, ownerRow, madeRow, nowRow, reportsRow, rowCount };
// Indexed by Row, as are rowTitles, rowBounds and the two arrays in showChosen, so a new row needs
// an entry at the same place in each. A name serves twice as an object name: "topic" for the value
// and "topicLabel" for its label.
constexpr const char* rowNames[rowCount] = {"category", "topic", "owner", "made", "now", "reports"};
constexpr const char* rowTitles[rowCount] = {"Category", "Topic", "Owner", "Made", "Now", "Reports"};
// How much of each row's text shows: the topic a few lines, the others a line's worth.
constexpr OutsideText::Bounds rowBounds[rowCount] = {OutsideText::lineBounds, OutsideText::paragraphBounds,
                                                     OutsideText::lineBounds, OutsideText::lineBounds,
                                                     OutsideText::lineBounds, OutsideText::lineBounds};

} // namespace

// Builds both halves before asking for data: fillTable, showChosen and applyFilter use the table,
// the stack and the detail's widgets without checking that they exist.
AdminRoomsPane::AdminRoomsPane(AdminModels models, std::function<void(const std::string&)> showMember,
                               QWidget* parent)
    : AdminLoadingPane({.name = "roomsPane", .acts = Acts::yes}, models, parent), models_(models),
      showMember_(std::move(showMember)) {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    auto* left = new QWidget;
    FaceSizes::windowColumn(*left, 420);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* filter = new QLineEdit;
    filter->setObjectName("filter");
    filter->setPlaceholderText(QStringLiteral("Filter by name, owner, or category"));
    filter->setClearButtonEnabled(true);
    // Typing asks the server for nothing. It re-matches the rooms already loaded, and applyFilter
    // itself leaves the choice in rooms_ as it was, even when that room's row is now hidden.
    connect(filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_ = text.toStdString();
        applyFilter();
    });
    bar->addWidget(filter, 1);
    auto* categories = new QPushButton(QStringLiteral("Categories\u2026"));
    categories->setObjectName("categories");
    connect(categories, &QPushButton::clicked, this, &AdminRoomsPane::openCategories);
    bar->addWidget(categories);
    leftColumn->addLayout(bar);
    using ColumnWidths::fixed;
    using ColumnWidths::stretched;
    table_ = new AdminColumns<AdminRoom>(
        {.name = "rooms", .wraps = false},
        {{"Room", stretched(), nameCell,
          [](QObject* parent) -> QAbstractItemDelegate* { return new RoomNameDelegate(parent); }},
         {"Category", stretched(), [](const AdminRoom& room, int) { return room.category; }},
         {"Owner", stretched(), [](const AdminRoom& room, int) { return AdminCell(room.owner); }},
         {"In", fixed(34), [](const AdminRoom& room, int) { return AdminTexts::decimal(room.count); }},
         {"Reports", fixed(80), reportsCell}},
        [this](const AdminRoom& room) {
            // The choice is stored first because showChosen takes no argument and reads the room
            // back from rooms_.
            rooms_.select(room.id());
            showChosen();
        });
    leftColumn->addWidget(table_->widget(), 1);
    splitter->addWidget(left);

    auto* right = new QWidget;
    right_ = new QStackedLayout(right);
    placeholder_ = new EmptyState;
    placeholder_->setObjectName("noRoom");
    right_->addWidget(placeholder_);
    // Second in the stack, so its index is 1. showChosen switches to it by that number, so a page
    // added before it would break the switch.
    right_->addWidget(makeDetail());
    // Its own least width as a floor under what the room's detail needs.
    LeastSize::atLeast(*right, {300, 0});
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    setBody(splitter);

    // Nothing is loaded yet, so this first pass gives an empty table and the placeholder. The load
    // comes last, once all that refill touches is in place.
    fillTable();
    showChosen();
    load();
}

AdminRoomsPane::~AdminRoomsPane() = default;

// Builds the detail once, with empty texts that showChosen fills for each chosen room. The
// handlers capture the pane and not a room, so they act on whichever room is chosen when clicked,
// and do nothing if there is none.
QWidget* AdminRoomsPane::makeDetail() {
    QVBoxLayout* column = nullptr;
    QWidget* scroll = AdminTables::detailScroll(QStringLiteral("roomDetail"), 14, &column);

    name_ = AdminLook::text(std::string());
    name_->setObjectName("roomName");
    QFont title = name_->font();
    title = TextStyles::scaled(title, 1.4);
    title.setBold(true);
    name_->setFont(title);
    column->addWidget(name_);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(4);
    grid_->setColumnStretch(1, 1);
    for (int row = 0; row < rowCount; ++row) {
        QLabel* label = secondary(QString::fromLatin1(rowTitles[row]));
        label->setObjectName(QString::fromLatin1(rowNames[row]) + QStringLiteral("Label"));
        grid_->addWidget(label, row, 0);
        QLabel* value = AdminLook::text(std::string());
        value->setObjectName(QString::fromLatin1(rowNames[row]));
        // Pushed in Row order, which is what lets showChosen find a row's value by its number.
        values_.push_back(value);
        if (row == topicRow) {
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        // The owner shares its grid cell with a button, so the value goes into a nested line. The
        // stretch keeps the button right after the name.
        if (row == ownerRow) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(value);
            QPushButton* view = AdminTables::linkButton("View Member", "viewMember");
            connect(view, &QPushButton::clicked, this, [this] {
                if (const AdminRoom* room = rooms_.selected()) {
                    // The member is named by number, as decimal text, and not by the owner's
                    // displayed name.
                    showMember_(AdminTexts::decimal(room->ownerNumber));
                }
            });
            line->addWidget(view);
            line->addStretch(1);
            grid_->addLayout(line, row, 1);
        } else {
            grid_->addWidget(value, row, 1);
        }
    }
    column->addLayout(grid_);

    auto* directory = new QGroupBox(QStringLiteral("Directory"));
    auto* directoryColumn = new QVBoxLayout(directory);
    directoryColumn->setSpacing(8);
    auto* buttons = new QHBoxLayout;
    hide_ = new QPushButton;
    hide_->setObjectName("hide");
    hide_->setToolTip(QStringLiteral("Hidden rooms still work for anyone who knows the name"));
    connect(hide_, &QPushButton::clicked, this, [this] {
        // Looked up again on each click, since a pointer kept from an earlier load could point
        // into a list that has been replaced.
        if (const AdminRoom* room = rooms_.selected()) {
            act(AdminRoomsRules::toggleHidden(*room));
        }
    });
    pin_ = new QPushButton;
    pin_->setObjectName("pin");
    connect(pin_, &QPushButton::clicked, this, [this] {
        if (const AdminRoom* room = rooms_.selected()) {
            act(AdminRoomsRules::togglePinned(*room));
        }
    });
    buttons->addWidget(hide_);
    buttons->addWidget(pin_);
    buttons->addStretch(1);
    directoryColumn->addLayout(buttons);
    auto* picker = new QHBoxLayout;
    picker->addWidget(new QLabel(QStringLiteral("Category")));
    category_ = new QComboBox;
    category_->setObjectName("category");
    category_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // QComboBox::activated fires when the user picks an item, not when code sets the index, so
    // showing another room doesn't move it. Picking the category the room already has still sends
    // the action.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        const AdminRoom* room = rooms_.selected();
        if (room != nullptr && index >= 0) {
            act(AdminRoomsRules::act(AdminActionKind::moveRoom, *room,
                                     category_->itemText(index).toStdString()));
        }
    });
    picker->addWidget(category_);
    picker->addStretch(1);
    directoryColumn->addLayout(picker);
    column->addWidget(directory);

    auto* ownerBox = new QGroupBox(QStringLiteral("Owner and Room"));
    auto* ownerColumn = new QVBoxLayout(ownerBox);
    ownerColumn->setSpacing(8);
    auto* handOverRow = new QHBoxLayout;
    newOwnerField_ = new QLineEdit;
    newOwnerField_->setObjectName("newOwner");
    newOwnerField_->setPlaceholderText(QStringLiteral("New owner (name or #)"));
    handOver_ = new QPushButton(QStringLiteral("Hand Over"));
    handOver_->setObjectName("handOver");
    handOverNotYet_ = GreyReason::line();
    // Shared by the text handler and the first call below. It asks the same rule that handOver
    // relies on, so the button's state and the handler agree on what counts as an empty name.
    const auto showHandOver = [this] {
        GreyReason::apply(*handOver_, *handOverNotYet_, AdminRoomsRules::handOverNotYet(newOwner_));
    };
    connect(newOwnerField_, &QLineEdit::textChanged, this, [this, showHandOver](const QString& text) {
        newOwner_ = text.toStdString();
        showHandOver();
    });
    connect(handOver_, &QPushButton::clicked, this, &AdminRoomsPane::handOver);
    handOverRow->addWidget(newOwnerField_, 1);
    handOverRow->addWidget(handOver_);
    ownerColumn->addLayout(handOverRow);
    ownerColumn->addWidget(handOverNotYet_);
    // The field starts empty and has sent no textChanged yet, so the button's first state has to
    // be set by hand.
    showHandOver();
    auto* deleteRow = new QHBoxLayout;
    reasonField_ = new QLineEdit;
    reasonField_->setObjectName("reason");
    reasonField_->setPlaceholderText(QStringLiteral("Reason (shown to anyone in it)"));
    // Kept as text for confirmDelete. It belongs to the pane and not to a room: choosing another
    // room leaves both the field and reason_ as they are.
    connect(reasonField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { reason_ = text.toStdString(); });
    QPushButton* remove =
        AdminTables::destructive(QStringLiteral("Delete Room\u2026"), QStringLiteral("deleteRoom"));
    connect(remove, &QPushButton::clicked, this, &AdminRoomsPane::confirmDelete);
    // The reason's prompt is long: its field has a line of its own, so that it shows whole in a large
    // face too, and the button it goes with stands under its end.
    ownerColumn->addWidget(reasonField_);
    deleteRow->addStretch(1);
    deleteRow->addWidget(remove);
    ownerColumn->addLayout(deleteRow);
    ownerColumn->addWidget(
        AdminLook::caption("To rename it or change its doors, go in: operators can change any room."));
    column->addWidget(ownerBox);

    column->addWidget(new AdminResult(runner(), {}, SecretClipboard::shared()));
    column->addStretch(1);
    detail_ = scroll;
    return scroll;
}

// Asks for the rooms without the filter text, as filtering is done here on the loaded list.
AdminQuery AdminRoomsPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::rooms)};
}

// Null data, and data without categories, both leave categories_ empty, so categories from an
// earlier load don't linger. Widgets aren't touched here; refill does that.
void AdminRoomsPane::take(const AdminData* data) {
    rooms_.take(data);
    categories_ =
        data != nullptr ? data->categories.value_or(std::vector<std::string>{}) : std::vector<std::string>{};
}

// Both halves are redrawn, since a load can change the chosen room's details as well as the list.
void AdminRoomsPane::refill() {
    fillTable();
    showChosen();
}

// applyFilter is called for its last step, which marks the chosen row in the table; showChosen
// then brings the detail in line. The filter text is kept.
void AdminRoomsPane::select(const std::optional<std::string>& id) {
    rooms_.select(id ? std::optional<OutsideWords>(*id) : std::nullopt);
    applyFilter();
    showChosen();
}

// A row per room, in the server's order; the filter only hides rows, so a keystroke rebuilds nothing.
void AdminRoomsPane::fillTable() {
    // Position i here must be the same room as row i of the table. Both are made from rooms() in
    // one go, before applyFilter uses the one to hide rows of the other.
    folded_ = AdminRoomsRules::folded(rooms());
    table_->fill(rooms());
    applyFilter();
}

// Turns the matching positions into a yes or no for each row. With three rooms and matches at 0
// and 2, visible becomes true, false, true, and row 1 is hidden. Rows that match are shown again
// explicitly, so a shortened filter brings them back.
void AdminRoomsPane::applyFilter() {
    std::vector<bool> visible(rooms().size(), false);
    for (const std::size_t position : AdminRoomsRules::shown(folded_, filter_)) {
        // Unchecked indexing: it holds because the positions come from folded_, which has as many
        // entries as rooms() once fillTable has run.
        visible[position] = true;
    }
    for (std::size_t row = 0; row < rooms().size(); ++row) {
        table_->widget()->setRowHidden(static_cast<int>(row), !visible[row]);
    }
    table_->showChosen(rooms_.selected());
}

// Redraws the right side from the current choice: the placeholder without one, otherwise name,
// rows, button titles and category box. It has to run after each change of choice or data, as the
// widgets hold copies of the texts.
void AdminRoomsPane::showChosen() {
    const AdminRoom* room = rooms_.selected();
    // Also the case of an empty list. The early return leaves the previous room's texts in the
    // detail, out of sight behind the placeholder.
    if (room == nullptr) {
        placeholder_->show("bubble.left.and.bubble.right", QStringLiteral("No Room Selected"),
                           qs(AdminRoomsRules::placeholder(rooms().size())));
        right_->setCurrentWidget(placeholder_);
        return;
    }
    PlainByDefault::setCutText(*name_, room->name, OutsideText::Shape::line, OutsideText::lineBounds);
    // The owner's row is a sentence of its own (below); the rest are texts as the server sent them.
    const OutsideWords values[rowCount] = {room->category,
                                           room->topic,
                                           {},
                                           TimeTexts::dateTime(room->createdAt).toStdString(),
                                           AdminRoomsRules::nowText(*room),
                                           AdminRoomsRules::reportsText(*room)};
    // Rows with nothing to say are hidden: an empty topic, a creation time that isn't a moment, or
    // no reports. A room with 0 people still shows its "now" row.
    const bool present[rowCount] = {true, !room->topic.empty(), true, TimeTexts::isMoment(room->createdAt),
                                    true, room->reports >= 1};
    for (int row = 0; row < rowCount; ++row) {
        // A 100,000-character topic shows a few lines, the fields below it in sight.
        QLabel& value = *values_[static_cast<std::size_t>(row)];
        if (row == ownerRow) {
            PlainByDefault::setMixedText(value, AdminRoomsRules::ownerText(*room));
        } else {
            PlainByDefault::setCutText(value, values[row], OutsideText::Shape::paragraph, rowBounds[row]);
        }
        values_[static_cast<std::size_t>(row)]->setVisible(present[row]);
        // The title labels aren't kept in a member, so they are found by grid position, column 0
        // of the same row. Value and title have to be hidden together, or a lone title would
        // remain.
        if (QLayoutItem* label = grid_->itemAtPosition(row, 0);
            label != nullptr && label->widget() != nullptr) {
            label->widget()->setVisible(present[row]);
        }
    }
    hide_->setText(qs(AdminRoomsRules::hideTitle(*room)));
    pin_->setText(qs(AdminRoomsRules::pinTitle(*room)));
    {
        // Clearing and refilling would otherwise send index changes for choices nobody made. The
        // braces end the silence as soon as the room's own category is set.
        const QSignalBlocker quiet(category_);
        category_->clear();
        for (const std::string& choice : AdminRoomsRules::categoryChoices(categories_)) {
            category_->addItem(qs(choice));
            // True just once, after the first item, since the separator itself raises the count to
            // 2. Categories "Art" and "Music" therefore give the fixed first choice at 0, the
            // separator at 1, "Art" at 2 and "Music" at 3.
            if (category_->count() == 1) {
                category_->insertSeparator(1);
            }
        }
        // findText gives -1 for a category that isn't among the choices, and the box then shows no
        // choice instead of a wrong one.
        category_->setCurrentIndex(category_->findText(qs(room->category), Qt::MatchExactly));
    }
    right_->setCurrentIndex(1);
}

// Checks the room and the name again for itself and does not lean on the button being grey.
void AdminRoomsPane::handOver() {
    const AdminRoom* room = rooms_.selected();
    if (room == nullptr || !AdminRoomsRules::canHandOver(newOwner_)) {
        return;
    }
    // A copy, because the field can be edited while the action is under way.
    const std::string sent = newOwner_;
    // The field empties only once the server took the new owner, so a refused name can be mended.
    act(AdminRoomsRules::act(AdminActionKind::transferRoom, *room, sent),
        [this, sent] {
            // Clears the field just when it still holds what was sent, so a name typed in the
            // meantime survives. Clearing goes through textChanged, which also empties newOwner_
            // and updates the button.
            if (newOwner_ == sent) {
                newOwnerField_->clear();
            }
        },
        {{.what = "New owner", .text = sent}});
}

// Asks first, and sends the deletion from the dialog's own button. Cancel or closing the dialog
// sends nothing.
void AdminRoomsPane::confirmDelete() {
    const AdminRoom* room = rooms_.selected();
    if (room == nullptr) {
        return;
    }
    // Copied because the dialog stays open while the list may be reloaded or another room chosen.
    // The room deleted is then the one named in the question, and no pointer into the old list is
    // used.
    const AdminRoom chosen = *room;
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName("deleteConfirmation");
    // The dialog deletes itself on closing; confirmation_ is a QPointer, so it turns null by
    // itself then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setIcon(QMessageBox::Warning);
    PlainText::setText(*dialog, AdminRoomsRules::deleteTitle(chosen));
    PlainText::setInformativeText(*dialog, AdminRoomsRules::deleteMessage(chosen));
    QPushButton* remove = dialog->addButton(QStringLiteral("Delete Room"), QMessageBox::DestructiveRole);
    remove->setObjectName("confirmDelete");
    dialog->addButton(QMessageBox::Cancel);
    // The room was fixed when the dialog opened, but reason_ is read at the click.
    connect(remove, &QPushButton::clicked, this, [this, chosen] {
        act(AdminRoomsRules::act(AdminActionKind::deleteRoom, chosen, std::nullopt, reason_), {},
            {{.what = "Reason", .text = reason_}});
    });
    confirmation_ = dialog;
    // Returns at once, unlike exec, so the handlers above capture values and not references to
    // locals.
    dialog->open();
}

// Edits the whole category list as text, one per line, and sends it back as one action.
// categories_ isn't changed here; it changes when take receives new data.
void AdminRoomsPane::openCategories() {
    auto* sheet = new QDialog(this);
    sheet->setObjectName("categoriesSheet");
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    FaceSizes::hold(*sheet, {.fixedWidth = 360});
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    QLabel* heading = AdminLook::text("Topic Categories");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(
        AdminLook::caption("One per line, in the order the directory shows them. Rooms in a category you "
                           "remove show under Member Rooms until it's back or they're moved."));
    auto* editor = new ExactPlainTextEdit;
    editor->setObjectName("categoryText");
    // Filled once, on opening, so a later load doesn't overwrite what is being typed.
    editor->setExactText(qs(AdminRoomsRules::categoryText(categories_)));
    FaceSizes::hold(*editor, {.minimumHeight = 220, .maximumHeight = 220});
    column->addWidget(editor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName("save");
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    connect(save, &QPushButton::clicked, sheet, [this, sheet, editor] {
        // Read before the sheet is accepted: closing it schedules the deletion of the sheet and of
        // the editor inside it.
        const std::string text = editor->exactText().toStdString();
        sheet->accept();
        act(AdminRoomsRules::setCategories(text));
    });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    categoriesSheet_ = sheet;
    sheet->open();
}

} // namespace velmorin
