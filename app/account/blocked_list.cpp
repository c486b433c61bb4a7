#include "app/account/blocked_list.hpp"

#include "app/account/account_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "protocol/unicode/caseless_key.hpp"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace velmorin {

class BlockedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<BlockedMember> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const BlockedMember* member(const QModelIndex& index) const {
        return index.isValid() && index.row() < rowCount() ? &rows_[static_cast<std::size_t>(index.row())]
                                                           : nullptr;
    }
    // The row of a name compared without regard to case, or -1.
    int rowOf(const std::string& key) const {
        const auto found = std::find_if(rows_.begin(), rows_.end(), [&key](const BlockedMember& row) {
            return OutsideText::caselessKey(row.name) == key;
        });
        return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const BlockedMember* row = member(index);
        if (row == nullptr) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
            return OutsideText::itemText(row->name);
        case Qt::AccessibleTextRole:
            return OutsideText::cutLine(row->name) + QStringLiteral(" #") + QString::number(row->number);
        default:
            return {};
        }
    }

private:
    std::vector<BlockedMember> rows_;
};

namespace {

// Around a row's name: a one-row list stands as tall as the Unblock button beside it.
constexpr int blockedRowPadding = 6;

// The number's text at the row's trailing end.
QString numberText(const BlockedMember& member) {
    return QStringLiteral("#") + QString::number(member.number);
}

// A row: the name on one line, cut with an ellipsis where the number begins, and the number in the
// secondary ink at the trailing end.
class BlockedRowDelegate : public OutsideTextItems {
public:
    BlockedRowDelegate(const BlockedListModel& model, QObject* parent)
        : OutsideTextItems(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const BlockedMember* member = model_.member(index);
        if (member == nullptr) {
            return;
        }
        QStyleOptionViewItem bare(option);
        initStyleOption(&bare, index);
        bare.text.clear();
        const QWidget* view = option.widget;
        if (view != nullptr) {
            view->style()->drawControl(QStyle::CE_ItemViewItem, &bare, painter, view);
        }
        const auto [ink, secondary] = PaletteRules::rowInks(option);
        const Parts parts = partsOf(*member, option);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(secondary);
        painter->drawText(parts.number, Qt::AlignRight | Qt::AlignVCenter, numberText(*member));
        painter->setPen(ink);
        painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter, parts.shownName);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override {
        return {std::max(option.rect.width(), 0), option.fontMetrics.height() + blockedRowPadding};
    }

    // A name shown cut has its whole name as its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const BlockedMember* member = model_.member(index);
        if (event != nullptr && view != nullptr && event->type() == QEvent::ToolTip && member != nullptr) {
            const QString name = OutsideText::line(member->name);
            if (partsOf(*member, option).shownName != name) {
                PlainByDefault::showTip(event->globalPos(), name, view);
                return true;
            }
        }
        return OutsideTextItems::helpEvent(event, view, option, index);
    }

private:
    struct Parts {
        QRect name;
        QRect number;
        QString shownName;
    };
    static Parts partsOf(const BlockedMember& member, const QStyleOptionViewItem& option) {
        const QRect area = option.rect.adjusted(blockedRowPadding, 0, -blockedRowPadding, 0);
        const int numberWidth = option.fontMetrics.horizontalAdvance(numberText(member));
        const QRect name = area.adjusted(0, 0, -(numberWidth + 2 * blockedRowPadding), 0);
        return {
            .name = name, .number = area, .shownName = fitted(member.name, option.fontMetrics, name.width())};
    }

    const BlockedListModel& model_;
};

// The list itself: as tall as its rows up to `shownRows` of them, Delete unblocking the chosen row and
// the menu key opening the chosen row's menu.
class BlockedRowsView : public QListView {
public:
    std::function<void()> unblock;
    std::function<void(QPoint)> menu;

    QSize sizeHint() const override {
        const int count = model() != nullptr ? model()->rowCount() : 0;
        const int row = count > 0 ? sizeHintForRow(0) : fontMetrics().height() + blockedRowPadding;
        return {QListView::sizeHint().width(),
                std::clamp(count, 1, BlockedList::shownRows) * row + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override {
        return {QListView::minimumSizeHint().width(), sizeHint().height()};
    }

protected:
    // Reached by keys (or the first to take them as the pane opens), the row the list's focus is on is the
    // chosen one: Delete then means the row it shows. A click chooses the row it lands on itself.
    void focusInEvent(QFocusEvent* event) override {
        QListView::focusInEvent(event);
        if (event->reason() != Qt::MouseFocusReason && model()->rowCount() > 0 &&
            !selectionModel()->hasSelection()) {
            const QModelIndex at = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool erase = event->matches(QKeySequence::Delete) ||
                           (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier);
        if (erase && unblock) {
            unblock();
            event->accept();
            return;
        }
        QListView::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // From the keyboard the menu is the current row's, under it; from the pointer the row's under it.
        const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
        const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
        if (!index.isValid() || !menu) {
            return;
        }
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        menu(keyboard ? visualRect(index).bottomLeft() : event->pos());
        event->accept();
    }
};

} // namespace

BlockedList::BlockedList(BuddyList& buddyList, QWidget* parent)
    : QWidget(parent), buddyList_(buddyList), model_(new BlockedListModel(this)),
      nobody_(SheetLook::wrappingLabel(
          "Nobody. Blocked people see you as offline, and their messages never reach you.",
          TextRole::caption)),
      rows_(new QWidget), unblock_(new QPushButton(QStringLiteral("Unblock"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    nobody_->setObjectName("nobodyBlocked");
    nobody_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(nobody_);

    auto* rowsColumn = new QVBoxLayout(rows_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    rowsColumn->addLayout(line);
    auto* view = new BlockedRowsView;
    list_ = view;
    list_->setObjectName("blockedList");
    list_->setAccessibleName(QStringLiteral("Blocked"));
    list_->setModel(model_);
    list_->setItemDelegate(new BlockedRowDelegate(*model_, list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // One row's measure stands for all: the list lays out 10,000 names without measuring each.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->unblock = [this] { unblockChosen(); };
    view->menu = [this](QPoint at) { openMenu(at); };
    line->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    unblock_->setObjectName("unblock");
    side->addWidget(unblock_);
    side->addStretch(1);
    line->addLayout(side);
    // Under the list and its button, where it has the pane's width to read in.
    unblockNotYet_ = GreyReason::line();
    rowsColumn->addWidget(unblockNotYet_);
    column->addWidget(rows_);

    connect(unblock_, &QPushButton::clicked, this, &BlockedList::unblockChosen);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BlockedList::showUnblockable);
    connect(&buddyList_, &BuddyList::blockedChanged, this, &BlockedList::showBlocked);
    showBlocked();
}

const BlockedMember* BlockedList::chosen() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model_->member(rows.front());
}

void BlockedList::showBlocked() {
    const std::vector<BlockedMember>& blocked = buddyList_.blocked();
    nobody_->setVisible(blocked.empty());
    rows_->setVisible(!blocked.empty());
    // The chosen name is chosen again in the new list, or, once it is unblocked, the row now in its place,
    // so that Delete pressed again goes on down the list.
    const BlockedMember* was = chosen();
    const bool hadChoice = was != nullptr;
    const std::string key = hadChoice ? OutsideText::caselessKey(was->name) : std::string();
    const int row = hadChoice ? list_->selectionModel()->selectedRows().front().row() : -1;
    model_->setRows(AccountRules::blockedRows(blocked));
    const int count = model_->rowCount();
    if (hadChoice && count > 0) {
        const int found = model_->rowOf(key);
        const QModelIndex again = model_->index(found >= 0 ? found : std::min(row, count - 1));
        list_->selectionModel()->setCurrentIndex(again, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(again);
    }
    showUnblockable();
    list_->updateGeometry();
}

void BlockedList::showUnblockable() {
    GreyReason::apply(*unblock_, *unblockNotYet_, AccountRules::unblockNotYet(chosen()));
}

void BlockedList::unblockChosen() {
    if (const BlockedMember* member = chosen()) {
        // The row stays until the server's new block list arrives.
        buddyList_.unblock(OutsideText::bytes(member->name));
    }
}

void BlockedList::openMenu(QPoint at) {
    auto* menu = new QMenu(this);
    menu->setObjectName("blockedMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Unblock"), this, &BlockedList::unblockChosen);
    PopupPlacement::popUp(*menu, *list_->viewport(), at);
}

} // namespace velmorin
