/*
 * Keeps a checklist of buddies over a free-text field, with the ticked names in a set of their own
 * rather than in the list's items. Each change of the buddy list makes the rows again from the
 * current buddies, and a new row takes its tick from that set; a tick by the member goes the other
 * way, from the item into the set. A flag parts the two directions, since making rows reports item
 * changes too. Rows and names are matched by position, so both must be filled in one order.
 */
#include "app/groupchats/people_picker.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/groupchats/group_chat_rules.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmorin {

PeoplePicker::PeoplePicker(BuddyList& buddies, std::set<std::string> excluding, QWidget* parent)
    : QWidget(parent), buddies_(buddies), excluding_(std::move(excluding)) {
    setObjectName(QStringLiteral("peoplePicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    empty_ = new QLabel(qs(GroupChatRules::pickerEmpty), this);
    empty_->setObjectName(QStringLiteral("pickerEmpty"));
    TextStyles::give(*empty_, TextRole::caption);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(empty_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("pickerList"));
    FaceSizes::hold(*list_, {.minimumHeight = 180, .maximumHeight = 180});
    list_->setWordWrap(true);
    list_->setItemDelegate(new WrappingItemDelegate(list_, WrappingItemDelegate::nameLines));
    // A long buddy list is measured a hundred rows a turn, so the sheet opens without a stall.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(100);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(list_);
    others_ = new QLineEdit(this);
    others_->setObjectName(QStringLiteral("pickerOthers"));
    others_->setPlaceholderText(qs(GroupChatRules::pickerPlaceholder));
    layout->addWidget(others_);
    // The field's width is known once the layout has sized it and changes with the sheet, so the
    // placeholder is fitted at each resize.
    others_->installEventFilter(this);
    connect(list_, &QListWidget::itemChanged, this, &PeoplePicker::toggled);
    connect(&buddies_, &BuddyList::buddiesChanged, this, &PeoplePicker::rebuild);
    connect(&buddies_, &BuddyList::buddyChanged, this, &PeoplePicker::rebuild);
    rebuild();
}

bool PeoplePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == others_ && event->type() == QEvent::Resize) {
        fitPlaceholder();
    }
    return QWidget::eventFilter(watched, event);
}

void PeoplePicker::fitPlaceholder() {
    // The frame and the field's own margins around the text.
    constexpr int inner = 12;
    constexpr int smallest = 10;
    const QString text = others_->placeholderText();
    QFont font = this->font();
    // QFontInfo gives the pixels in use even where the font was set in points. Starting from the
    // picker's own font, not the field's, lets the type grow back when the field widens. A field
    // 212 wide leaves 200: a text 215 wide at 12 pixels and 197 at 11 stops at 11.
    int pixels = QFontInfo(font).pixelSize();
    font.setPixelSize(pixels);
    while (pixels > smallest && QFontMetrics(font).horizontalAdvance(text) > others_->width() - inner) {
        font.setPixelSize(--pixels);
    }
    if (font != others_->font()) {
        others_->setFont(font);
    }
}

std::string PeoplePicker::others() const {
    return others_->text().toStdString();
}

std::vector<std::string> PeoplePicker::names() const {
    return GroupChatRules::names(picked_, others());
}

void PeoplePicker::rebuild() {
    // Setting an item's flags already reports a change, while the item is still unticked. Without
    // this flag, toggled would erase the name from picked_ just before its tick is restored.
    rebuilding_ = true;
    list_->clear();
    const std::vector<Presence> shown = GroupChatRules::pickable(buddies_.buddies(), excluding_);
    // Made whole before they join the list, which then lays itself out once rather than once a row.
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(shown.size()));
    for (const Presence& buddy : shown) {
        // The avatar is its first character, whatever the server sent for it, and outside text like the
        // name: a direction control sent as an avatar can't turn the row.
        const QString icon = buddy.status == Status::offline
                                 ? QStringLiteral("\U0001F4A4")
                                 : OutsideText::line(OutsideWords(unicode::graphemePrefix(buddy.avatar, 1)));
        labels << icon + QStringLiteral(" ") + OutsideText::line(buddy.name);
    }
    list_->addItems(labels);
    rowNames_.clear();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QListWidgetItem* item = list_->item(static_cast<int>(i));
        rowNames_.push_back(shown[i].name);
        // Without a check state an item shows no box, so the unticked rows are given one as well.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(picked_.contains(OutsideText::bytes(shown[i].name)) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
    empty_->setVisible(shown.empty());
    list_->setVisible(!shown.empty());
    rebuilding_ = false;
}

void PeoplePicker::toggled(QListWidgetItem* item) {
    if (rebuilding_) {
        return;
    }
    const int row = list_->row(item);
    // The row is -1 for an item that is not in the list, and the names must reach as far as the
    // row.
    if (row < 0 || static_cast<std::size_t>(row) >= rowNames_.size()) {
        return;
    }
    // The name comes from rowNames_, since the item's own text begins with the icon and is made
    // for display.
    const std::string& name = OutsideText::bytes(rowNames_[static_cast<std::size_t>(row)]);
    if (item->checkState() == Qt::Checked) {
        picked_.insert(name);
    } else {
        picked_.erase(name);
    }
}

} // namespace velmorin
