/*
 * Lists the people in one room, with their count above and a leave button below, and builds a menu
 * for a row on demand. The room is looked up by key_() at each refresh, so the column keeps no
 * room of its own. Signals from the rooms, the buddy list and the account end in refreshPeople,
 * which hands the model the whole room, or in refreshPerson, which hands it one person. The model
 * turns names to text once and remembers who was blocked; the delegate measures and paints from
 * those rows and stores the measured size back in them.
 */
#include "app/rooms/people_column.hpp"

#include "app/appearance/skin_dressing.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/unicode/unicode.hpp"

#include "app/widgets/text/outside_text_items.hpp"
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace velmorin {
namespace {

// A name in the narrow column wraps anywhere: cut at half a line's length, a 10,000-character one
// takes a few lines of its row.
constexpr OutsideText::Bounds nameBounds{.characters = OutsideText::lineBounds.characters / 2, .lines = 1};

constexpr int dimmedRole = Qt::UserRole + 1;

} // namespace

// Two vectors kept in step: keys_[i] is the key of the person in rows_[i], sorted by key. set()
// replaces everything under a model reset, while setPerson() touches a single row, so that a
// view's selection of the others survives one person coming or going.
class PeopleColumn::Model : public QAbstractListModel {
public:
    // A person as the column shows them, made when their record arrives: the name turned to text and
    // cut once, and the row's size kept for the width and font it was measured at, so that a paint
    // or a layout of the column costs the same however long the names sent.
    struct Row {
        Occupant person;
        bool blocked = false;
        // The name as the model gives it to the view and a copy: outside text the delegate shapes.
        QVariant name;
        // The text both measured and painted: were sizeHint and paint to use different ones, a
        // row's height would not fit its words.
        QString shownName;
        // Empty until sizeHint first measures the row. Mutable because the delegate reaches the
        // rows through a const model.
        mutable std::optional<std::tuple<int, QFont, QSize>> size;
    };

    // The people by their keys in the room, in its order; a row whose person and mark are as before
    // is kept as it was.
    void set(const std::map<std::string, Occupant>& people,
             const std::function<bool(const std::string&)>& blocked, Marks marks) {
        // The old rows are moved, not copied, into a map to be found by key; rows_ and keys_ are
        // filled again below.
        std::map<std::string, Row> before;
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            before.emplace(std::move(keys_[row]), std::move(rows_[row]));
        }
        std::vector<Row> rows;
        rows.reserve(people.size());
        std::vector<std::string> keys;
        keys.reserve(people.size());
        for (const auto& [key, person] : people) {
            const auto kept = before.find(key);
            const bool same = kept != before.end() && kept->second.person == person;
            // With Marks::kept an unchanged person keeps their old mark and the block list is not
            // asked, so a changed block list has to come through readAgain. A new or changed
            // person is looked up either way.
            const bool isBlocked = same && marks == Marks::kept ? kept->second.blocked
                                                                : blocked(OutsideText::bytes(person.name));
            // A row moved over brings its measured size along, so only new, changed or newly
            // marked rows are measured again.
            if (same && kept->second.blocked == isBlocked) {
                rows.push_back(std::move(kept->second));
            } else {
                rows.push_back(made(person, isBlocked));
            }
            keys.push_back(key);
        }
        beginResetModel();
        rows_ = std::move(rows);
        keys_ = std::move(keys);
        endResetModel();
    }
    // One person by their key, arrived (`person`), changed, or gone (none); the rest are left as they are.
    void setPerson(const std::string& key, const Occupant* person,
                   const std::function<bool(const std::string&)>& blocked) {
        // Gives the person's row when listed, and otherwise the row they would take. With the keys
        // amy, bob and dan, cat gives 2 and is inserted before dan. It needs keys_ in sorted
        // order.
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        const int row = static_cast<int>(at - keys_.begin());
        const bool listed = at != keys_.end() && *at == key;
        if (listed && person != nullptr) {
            Row& kept = rows_[static_cast<std::size_t>(row)];
            // Their row keeps its size while what sizes it, the name and the badge, is as before.
            if (kept.person.name == person->name && kept.person.newMember == person->newMember) {
                // The mark and the shown text stay, since both come from the name, which is the
                // same here.
                kept.person = *person;
                emit dataChanged(index(row), index(row));
                return;
            }
        }
        // A changed name or badge is a removal and then an insertion at the same row: the key is
        // the same, so its sorted place does not move. A null person stops after the removal, and
        // one neither listed nor given changes nothing.
        if (listed) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            keys_.erase(keys_.begin() + row);
            endRemoveRows();
        }
        if (person != nullptr) {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, made(*person, blocked(OutsideText::bytes(person->name))));
            keys_.insert(keys_.begin() + row, key);
            endInsertRows();
        }
    }
    // Throws std::out_of_range for a bad row, a negative one included, as the cast makes it huge.
    // data() checks its index before coming here.
    const Row& row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    const Occupant& at(int row) const { return this->row(row).person; }
    bool blocked(int row) const { return this->row(row).blocked; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row(index.row()).name;
        case Qt::ToolTipRole:
            return blocked(index.row()) ? QVariant(qs(PeopleColumnRules::blockedTip)) : QVariant();
        case dimmedRole:
            return blocked(index.row());
        default:
            return {};
        }
    }

private:
    // The one place a name is converted. The size is left empty, so the row is measured when next
    // asked for.
    static Row made(const Occupant& person, bool blocked) {
        return Row{.person = person,
                   .blocked = blocked,
                   .name = OutsideText::itemText(person.name),
                   .shownName = OutsideText::cutLine(person.name, nameBounds)};
    }

    std::vector<Row> rows_;
    // In the room's order, which is the keys' own.
    std::vector<std::string> keys_;
};

// A row: the member's icon at 20, the name (wrapping when it is one long word, cut to a name's length
// when longer), in the secondary ink when blocked.
class PeopleColumn::Delegate : public OutsideTextItems {
public:
    Delegate(QListView& view, const Model& model)
        : OutsideTextItems(&view), icons_(*view.viewport()), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const bool blocked = index.data(dimmedRole).toBool();
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // With the text cleared, the style draws the row's background and selection without words;
        // the name is drawn by hand below. The style is the widget's, so the option must carry
        // one, as a view's does.
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const Occupant& person = model_.at(index.row());
        const QRect area = option.rect.adjusted(6, 3, -6, -3);
        // A blocked person's picture is drawn fainter; their name is in the secondary ink, which reads.
        if (blocked) {
            painter->setOpacity(PeopleColumnRules::blockedPictureOpacity);
        }
        // paint() is const, as its base class asks, and the icon painter is a plain member, so the
        // const is cast off for this call. The icon is centred: in a row 46 high the area is 40,
        // and the icon starts 10 below its top.
        const_cast<AvatarIconPainter&>(icons_).paint(
            *painter, QRectF(area.left(), area.top() + (area.height() - 20) / 2.0, 20, 20),
            Avatar{.emoji = person.avatar,
                   .icon = person.icon,
                   .size = 20,
                   .font = TextStyles::font(TextRole::body)});
        // Opacity stays set on the painter and would otherwise carry over to the name and the
        // badge.
        painter->setOpacity(1);
        const PaletteRules::RowInks inks = PaletteRules::rowInks(option);
        painter->setPen(blocked ? inks.secondary : inks.text);
        painter->setFont(option.font);
        const std::optional<CapsuleBadge> badge = newcomer(person);
        const double badgeRoom = badge ? badgeGap + badge->size().width() : 0;
        // 26 is the icon's 20 and a gap of 6. With the side margins of 12 it makes the 38 that
        // sizeHint takes off, so the name wraps here at the width it was measured for.
        const QRect nameArea = area.adjusted(26, 0, -static_cast<int>(std::ceil(badgeRoom)), 0);
        QRect drawn;
        // `drawn` receives the rectangle the words took, which puts the badge right after them and
        // not at the column's edge.
        painter->drawText(nameArea, Qt::AlignVCenter | Qt::TextWrapAnywhere,
                          model_.row(index.row()).shownName, &drawn);
        if (badge) {
            // QRect::right() is one less than the true edge, hence the 1: words starting at 32 and
            // 50 wide have a right() of 81, and the badge starts at 86.
            badge->paint(*painter, QPointF(drawn.right() + 1 + badgeGap,
                                           area.center().y() - badge->size().height() / 2));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Model::Row& row = model_.row(index.row());
        // An option without a width yet is measured at 140. A row 200 wide leaves 162 for the name
        // and badge, and a very narrow one is held at 40.
        const int width = std::max(40, option.rect.width() > 0 ? option.rect.width() - 38 : 140);
        // The badge is not part of this test, because setPerson makes a new row, with no size,
        // when newMember changes.
        if (row.size && std::get<0>(*row.size) == width && std::get<1>(*row.size) == option.font) {
            return std::get<2>(*row.size);
        }
        const std::optional<CapsuleBadge> badge = newcomer(row.person);
        const int badgeRoom = badge ? static_cast<int>(std::ceil(badgeGap + badge->size().width())) : 0;
        // The 10'000 is only height to wrap into; the words' own height comes back. The badge's
        // room is taken off first, as in paint.
        const QRect words = option.fontMetrics.boundingRect(
            QRect(0, 0, std::max(20, width - badgeRoom), 10'000), Qt::TextWrapAnywhere, row.shownName);
        // The 8 covers the margins of 3 above and below with 2 to spare, and 26 leaves room for
        // the icon: words 16 high ask for 24 and get 26, words 48 high get 56.
        const QSize size(width + 38, std::max(26, words.height() + 8));
        row.size.emplace(width, option.font, size);
        return size;
    }

private:
    static constexpr double badgeGap = 4;

    // The short newcomer badge after the name of a member new to the service.
    static std::optional<CapsuleBadge> newcomer(const Occupant& person) {
        if (!person.newMember.value_or(false)) {
            return std::nullopt;
        }
        return NewBadge::current(BadgeForm::short_);
    }

    AvatarIconPainter icons_;
    const Model& model_;
};

// `key` is called before the constructor returns, by the refresh() at its end, so it must work by
// then. The rooms, buddies and account are held by reference and must outlive the column.
PeopleColumn::PeopleColumn(Rooms& rooms, BuddyList& buddies, Account& account,
                           std::function<std::string()> key, Actions actions, QWidget* parent)
    : QWidget(parent), rooms_(rooms), buddies_(buddies), account_(account), key_(std::move(key)),
      actions_(std::move(actions)), model_(std::make_unique<Model>()) {
    setObjectName(QStringLiteral("peopleColumn"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new HeaderStrip(QString(), std::nullopt, this);
    header_->setObjectName(QStringLiteral("peopleHeader"));
    layout->addWidget(header_);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("peopleList"));
    list_->setModel(model_.get());
    list_->setItemDelegate(new Delegate(*list_, *model_));
    list_->setWordWrap(true);
    // A long name wraps in its row: the column never scrolls sideways for it.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(false);
    // Rows are laid out again when the view is resized, so names are measured at the new width.
    list_->setResizeMode(QListView::Adjust);
    // A list of people stands on the skin's list surface, as the buddy list does, in the surface's ink:
    // the desktop's white base would show through a cream skin.
    SkinDressing::surfaceBehind(*list_->viewport(), *list_, SkinSurfaceKind::buddyList, SurfaceInk::on);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = list_->indexAt(point);
        if (index.isValid()) {
            QMenu* menu = menuFor(index.row(), this);
            // menuFor makes a new menu at each call, owned here by the column; without this, each
            // right click would leave one behind.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            PopupPlacement::popUp(*menu, *list_->viewport(), point);
        }
    });
    layout->addWidget(list_, 1);
    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 8, 8, 8);
    leave_ = new QPushButton(QStringLiteral("Leave Room"), bottom);
    leave_->setObjectName(QStringLiteral("leaveRoomButton"));
    connect(leave_, &QPushButton::clicked, this, &PeopleColumn::leave);
    bottomLayout->addWidget(leave_);
    layout->addWidget(bottom);

    // For changes that may touch anything about the room, so every mark is read again. The two
    // occupant signals below do less: people coming and going do not alter the block list.
    const auto mine = [this](const std::string& changed) {
        if (changed == key_()) {
            refresh();
        }
    };
    connect(&rooms_, &Rooms::occupantsChanged, this, [this](const std::string& changed) {
        if (changed == key_()) {
            refreshPeople(Marks::kept);
        }
    });
    connect(&rooms_, &Rooms::occupantChanged, this,
            [this](const std::string& changed, const std::string& person) {
                if (changed == key_()) {
                    refreshPerson(person);
                }
            });
    connect(&rooms_, &Rooms::roomAdded, this, mine);
    connect(&rooms_, &Rooms::roomInfoChanged, this, mine);
    // Another room's change passes by; the rooms all left at a sign-off empty the column.
    connect(&rooms_, &Rooms::roomsChanged, this, [this] {
        if (model_->rowCount() > 0 && !rooms_.rooms().contains(key_())) {
            refresh();
        }
    });
    // Someone blocked or unblocked who is not in the room leaves the column alone.
    connect(&buddies_, &BuddyList::blockedChanged, this, [this] {
        for (int row = 0; row < model_->rowCount(); ++row) {
            // One differing mark is enough: refresh() reads them all and replaces the rows being
            // walked, so the loop must end there.
            if (buddies_.isBlocked(OutsideText::bytes(model_->at(row).name)) != model_->blocked(row)) {
                refresh();
                return;
            }
        }
    });
    connect(&account_, &Account::screenNameChanged, this, &PeopleColumn::refresh);
    refresh();
}

// Defined here because the header only declares Model, and unique_ptr needs the whole type to
// delete it.
PeopleColumn::~PeopleColumn() = default;

void PeopleColumn::refresh() {
    refreshPeople(Marks::readAgain);
}

void PeopleColumn::refreshPeople(Marks marks) {
    const auto room = rooms_.rooms().find(key_());
    // With no room under the key the rows go and the title reads "In room (0)". The callback is
    // not called, there being nobody to mark.
    if (room == rooms_.rooms().end()) {
        model_->set(
            {}, [](const std::string&) { return false; }, marks);
        header_->setTitle(qs(PeopleColumnRules::header(0)));
        return;
    }
    model_->set(
        room->second.occupants, [this](const std::string& name) { return buddies_.isBlocked(name); }, marks);
    header_->setTitle(qs(PeopleColumnRules::header(room->second.occupants.size())));
}

void PeopleColumn::refreshPerson(const std::string& person) {
    const auto room = rooms_.rooms().find(key_());
    if (room == rooms_.rooms().end()) {
        refreshPeople(Marks::kept);
        return;
    }
    // The signal brings just a key: being among the occupants or not tells an arrival or change
    // from a departure, which is passed on as a null pointer. setPerson copies what it needs and
    // keeps no pointer.
    const auto found = room->second.occupants.find(person);
    model_->setPerson(person, found != room->second.occupants.end() ? &found->second : nullptr,
                      [this](const std::string& name) { return buddies_.isBlocked(name); });
    header_->setTitle(qs(PeopleColumnRules::header(room->second.occupants.size())));
}

std::vector<std::string> PeopleColumn::names() const {
    std::vector<std::string> found;
    for (int row = 0; row < model_->rowCount(); ++row) {
        found.push_back(OutsideText::bytes(model_->at(row).name));
    }
    return found;
}

bool PeopleColumn::isDimmed(int row) const {
    return model_->blocked(row);
}

// Returns a menu in every case, an empty one when the room has gone or the row is out of range. A
// parent owns it; with a null parent it is the caller's to delete.
QMenu* PeopleColumn::menuFor(int row, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("personMenu"));
    const auto room = rooms_.rooms().find(key_());
    if (room == rooms_.rooms().end() || row < 0 || row >= model_->rowCount()) {
        return menu;
    }
    // Copies, because the menu can stay open while the room and its rows change. The actions below
    // capture such values, not a row number.
    const RoomInfo info = room->second.info;
    const std::string name = OutsideText::bytes(model_->at(row).name);
    const bool blocked = model_->blocked(row);
    using Item = PeopleColumnRules::Item;
    // Worked out before the menu is, since an empty list keeps the offer item out of it.
    const std::vector<PeopleColumnRules::Offer> offers =
        PeopleColumnRules::offers(rooms_.myProps(), rooms_.wardrobe());
    const PeopleColumnRules::MenuFacts facts{.isMe =
                                                 unicode::caseInsensitiveEqual(name, account_.screenName()),
                                             .blocked = blocked,
                                             .canOffer = !offers.empty()};
    for (const Item item : PeopleColumnRules::menu(info, facts)) {
        if (item == Item::divider) {
            menu->addSeparator();
            continue;
        }
        if (item == Item::offerProp) {
            QMenu* sub = menu->addMenu(qs(PeopleColumnRules::label(item)));
            for (const PeopleColumnRules::Offer& offer : offers) {
                if (offer.title.text.empty()) {
                    sub->addSeparator();
                    continue;
                }
                connect(sub->addAction(PlainText::command(offer.title)), &QAction::triggered, this,
                        [this, offer, name, room = info.name] {
                            rooms_.offerProp(offer.emoji, offer.media, name, OutsideText::bytes(room));
                        });
            }
            continue;
        }
        QAction* action = menu->addAction(qs(PeopleColumnRules::label(item)));
        switch (item) {
        case Item::getInfo:
            connect(action, &QAction::triggered, this, [this, name] {
                if (actions_.openProfile) {
                    actions_.openProfile(unicode::lowercased(name));
                }
            });
            break;
        case Item::addBuddy:
            connect(action, &QAction::triggered, this, [this, name] { buddies_.addBuddy(name); });
            break;
        case Item::removeFromRoom:
            connect(action, &QAction::triggered, this, [this, name, room = info.name] {
                rooms_.roomAccess(OutsideText::bytes(room), name, "remove");
            });
            break;
        case Item::block:
            connect(action, &QAction::triggered, this, [this, name] { buddies_.block(name); });
            break;
        case Item::unblock:
            connect(action, &QAction::triggered, this, [this, name] { buddies_.unblock(name); });
            break;
        case Item::report:
            connect(action, &QAction::triggered, this, [this, name, room = info.name] {
                if (actions_.report) {
                    // The evidence is gathered at the click, not when the menu was made.
                    actions_.report(
                        ReportTarget{.name = name,
                                     .evidence = rooms_.roomEvidence(OutsideText::bytes(room), 20),
                                     .source = OutsideText::bytes(room)});
                }
            });
            break;
        case Item::offerProp:
        case Item::divider:
            break;
        }
    }
    return menu;
}

void PeopleColumn::leave() {
    const auto room = rooms_.rooms().find(key_());
    // A room already gone leaves nothing to leave, but the window is closed all the same. Closing
    // comes last, so nothing here uses the column after it.
    if (room != rooms_.rooms().end()) {
        rooms_.leave(OutsideText::bytes(room->second.info.name));
    }
    if (actions_.close) {
        actions_.close();
    }
}

} // namespace velmorin
