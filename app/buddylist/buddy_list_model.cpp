/*
 * Serves the buddy list to Qt views as a tree of two levels, sections and the rows in them.
 * apply() takes a newly computed list and turns the difference into single removals, moves,
 * insertions and redraws, so that views keep their selection and expansion. updatePresence() and
 * moveBuddy() handle the change of one buddy without a new list; they check everything first and
 * return false, with nothing changed, when they can't place the result. A section's index has a
 * null internal pointer and a row's index points to its section's Entry, which is how the lookups
 * tell the two levels apart.
 */
#include "app/buddylist/buddy_list_model.hpp"

#include "app/buddylist/buddy_row_look.hpp"
#include "app/outside/network_buddy_row.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"

#include <algorithm>
#include <unordered_set>

namespace velmorin {

// The ids run parallel to section.rows, ids[i] being the id of rows[i], so each change has to
// touch both. Entries are held through unique_ptr because row indexes carry their address: moving
// a section within the vector must not move its Entry.
struct BuddyListModel::Entry {
    ListSection section;
    std::vector<std::string> ids;
};

namespace {

// Tells whether a redraw can be skipped. Rows of different kinds count as different, and for an
// outside row only its buddy is compared.
bool sameContent(const ListRow& a, const ListRow& b) {
    if (a.presence() && b.presence()) {
        return *a.presence() == *b.presence();
    }
    if (a.outside() && b.outside()) {
        return a.outside()->buddy == b.outside()->buddy;
    }
    return false;
}

// Brings `current` to `wanted` one step at a time: removals from the end, then for each place either
// the same key, a move of a later one, or an insertion. Each step is reported before and after, in
// the order the model's begin and end calls need.
template <class Steps>
void reconcile(std::vector<std::string>& current, const std::vector<std::string>& wanted, Steps& steps) {
    // For example, current a, b, c and wanted c, a, d: b is removed, c moves from 1 to 0, a is
    // already in place at 1, and d is inserted at 2. A key should stand once in a list, since
    // removal asks only whether it is wanted, not how often.
    std::unordered_set<std::string> keep(wanted.begin(), wanted.end());
    // From the end, so that a removal doesn't shift the places still to be visited.
    for (int i = static_cast<int>(current.size()) - 1; i >= 0; --i) {
        if (!keep.contains(current[static_cast<std::size_t>(i)])) {
            steps.remove(i);
            current.erase(current.begin() + i);
        }
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (i < current.size() && current[i] == wanted[i]) {
            steps.same(static_cast<int>(i), i);
            continue;
        }
        // Places before i are already final, so the search starts at i. As the key at i itself
        // didn't match, a hit lies after it, and a move therefore goes towards the front in every
        // case.
        const auto found =
            std::find(current.begin() + static_cast<std::ptrdiff_t>(i), current.end(), wanted[i]);
        if (found != current.end()) {
            const int from = static_cast<int>(found - current.begin());
            // Reported while `current` still has the old order, so that `from` and `i` mean the
            // same places in the model.
            steps.move(from, static_cast<int>(i));
            std::string key = std::move(*found);
            current.erase(found);
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(i), std::move(key));
            // A moved item may have new content as well, so it gets the same comparison as one
            // that stayed. An inserted one doesn't need it, as it arrives with its new content.
            steps.same(static_cast<int>(i), i);
        } else {
            steps.insert(static_cast<int>(i), i);
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(i), wanted[i]);
        }
    }
}

} // namespace

BuddyListModel::BuddyListModel(QObject* parent) : QAbstractItemModel(parent) {}

// Defaulted here, where Entry is a complete type, as destroying the unique_ptr to it requires.
BuddyListModel::~BuddyListModel() = default;

// Matches sections by key and then, within each section that stays, rows by id. The sections are
// taken by value because the steps move their contents out.
void BuddyListModel::apply(std::vector<ListSection> sections) {
    std::vector<std::string> current;
    for (const auto& entry : sections_) {
        current.push_back(entry->section.key);
    }
    std::vector<std::string> wanted;
    for (const ListSection& section : sections) {
        wanted.push_back(section.key);
    }
    struct Steps {
        BuddyListModel& model;
        std::vector<ListSection>& sections;
        void remove(int at) {
            model.beginRemoveRows({}, at, at);
            model.sections_.erase(model.sections_.begin() + at);
            model.endRemoveRows();
        }
        void move(int from, int to) {
            // Qt counts the destination before the row is taken out. As reconcile() moves only
            // towards the front, `to` needs no adjustment; a move towards the end would need to +
            // 1.
            model.beginMoveRows({}, from, from, {}, to);
            auto entry = std::move(model.sections_[static_cast<std::size_t>(from)]);
            model.sections_.erase(model.sections_.begin() + from);
            model.sections_.insert(model.sections_.begin() + to, std::move(entry));
            model.endMoveRows();
        }
        void insert(int at, std::size_t source) {
            // A new section arrives with its rows already in it, in a single insertion. No row
            // insertions are reported for it, and they would be wrong, since the view asks for the
            // rows after this.
            model.beginInsertRows({}, at, at);
            auto entry = std::make_unique<Entry>();
            entry->section = std::move(sections[source]);
            for (const ListRow& row : entry->section.rows) {
                entry->ids.push_back(row.id());
            }
            model.sections_.insert(model.sections_.begin() + at, std::move(entry));
            model.endInsertRows();
        }
        void same(int at, std::size_t source) {
            Entry& entry = *model.sections_[static_cast<std::size_t>(at)];
            entry.section.block = sections[source].block;
            // An empty section that stays empty under the same header has nothing to report. Its
            // group is still taken over, without a signal, because data() shows nothing of it.
            if (entry.ids.empty() && entry.section.rows.empty() && sections[source].rows.empty() &&
                entry.section.header == sections[source].header) {
                entry.section.group = std::move(sections[source].group);
                return;
            }
            std::vector<ListRow> rows = std::move(sections[source].rows);
            // Compared before the new header overwrites the old one. The redraw is sent only after
            // applyRows() has brought the rows up to date.
            const bool headerChanged = entry.section.header != sections[source].header;
            entry.section.header = sections[source].header;
            entry.section.group = std::move(sections[source].group);
            model.applyRows(entry, at, std::move(rows));
            if (headerChanged) {
                const QModelIndex index = model.index(at, 0);
                emit model.dataChanged(index, index);
            }
        }
    } steps{*this, sections};
    reconcile(current, wanted, steps);
}

// Does for the rows of one section what apply() does for the sections. sectionRow has to be the
// entry's present place, since the parent index of every signal here is made from it.
void BuddyListModel::applyRows(Entry& entry, int sectionRow, std::vector<ListRow> rows) {
    std::vector<std::string> wanted;
    wanted.reserve(rows.size());
    for (const ListRow& row : rows) {
        wanted.push_back(row.id());
    }
    const QModelIndex parent = index(sectionRow, 0);
    struct Steps {
        BuddyListModel& model;
        Entry& entry;
        QModelIndex parent;
        std::vector<ListRow>& rows;
        void remove(int at) {
            model.beginRemoveRows(parent, at, at);
            entry.section.rows.erase(entry.section.rows.begin() + at);
            entry.ids.erase(entry.ids.begin() + at);
            model.endRemoveRows();
        }
        void move(int from, int to) {
            model.beginMoveRows(parent, from, from, parent, to);
            auto& list = entry.section.rows;
            ListRow row = std::move(list[static_cast<std::size_t>(from)]);
            list.erase(list.begin() + from);
            list.insert(list.begin() + to, std::move(row));
            std::string id = std::move(entry.ids[static_cast<std::size_t>(from)]);
            entry.ids.erase(entry.ids.begin() + from);
            entry.ids.insert(entry.ids.begin() + to, std::move(id));
            model.endMoveRows();
        }
        void insert(int at, std::size_t source) {
            model.beginInsertRows(parent, at, at);
            // Copied rather than moved, because the next line still reads the id from the same
            // source row.
            entry.section.rows.insert(entry.section.rows.begin() + at, rows[source]);
            entry.ids.insert(entry.ids.begin() + at, rows[source].id());
            model.endInsertRows();
        }
        void same(int at, std::size_t source) {
            ListRow& held = entry.section.rows[static_cast<std::size_t>(at)];
            // An unchanged row sends no signal, so applying the same list twice redraws nothing.
            if (!sameContent(held, rows[source])) {
                held = rows[source];
                const QModelIndex index = model.index(at, 0, parent);
                emit model.dataChanged(index, index);
            }
        }
    } steps{*this, entry, parent, rows};
    // A copy, because the steps edit entry.ids themselves while reconcile() edits the list it is
    // given; working on one vector would make every change twice.
    std::vector<std::string> current = entry.ids;
    reconcile(current, wanted, steps);
}

// Redraws all rows without changing any, for when something outside the held data alters how they
// look. It sends one signal per section, since a dataChanged range must lie under one parent.
void BuddyListModel::refreshRows() {
    for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
        const int count = static_cast<int>(sections_[static_cast<std::size_t>(i)]->section.rows.size());
        // An empty section has no last row: count - 1 would be -1, for which index() gives an
        // invalid index.
        if (count > 0) {
            const QModelIndex parent = index(i, 0);
            emit dataChanged(index(0, 0, parent), index(count - 1, 0, parent));
        }
    }
}

// The same for just the rows the caller's test picks, with a signal for each one.
void BuddyListModel::refreshRows(const std::function<bool(const ListRow&)>& changed) {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const std::vector<ListRow>& rows = sections_[s]->section.rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (changed(rows[r])) {
                const QModelIndex row = index(static_cast<int>(r), 0, index(static_cast<int>(s), 0));
                emit dataChanged(row, row);
            }
        }
    }
}

// A buddy can stand in several sections. The places come in ascending order of section and then
// row, which moveBuddy() relies on when it removes them backwards.
std::vector<std::pair<std::size_t, std::size_t>> BuddyListModel::placesOf(const std::string& id) const {
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const std::vector<std::string>& ids = sections_[s]->ids;
        for (std::size_t r = 0; r < ids.size(); ++r) {
            if (ids[r] == id) {
                places.emplace_back(s, r);
            }
        }
    }
    return places;
}

// Updates a buddy in place in every section that shows it. It returns false if the buddy isn't
// listed, goes on or off line, or has a new name, since its place or the headers could then
// change.
bool BuddyListModel::updatePresence(const Presence& presence) {
    const ListRow updated = ListRow::velmorin(presence);
    const auto online = [](const Presence& buddy) { return buddy.status != Status::offline; };
    // Every row of the buddy first: a section's order and header change only with its online people.
    const auto places = placesOf(updated.id());
    // Checked for all places before the first one is written, so that a refusal can't leave some
    // of the rows updated.
    for (const auto& [s, r] : places) {
        const Presence* shown = sections_[s]->section.rows[r].presence();
        if (shown == nullptr || online(*shown) != online(presence) || shown->name != presence.name) {
            return false;
        }
    }
    if (places.empty()) {
        return false;
    }
    for (const auto& [s, r] : places) {
        ListRow& held = sections_[s]->section.rows[r];
        // A presence equal to the one shown sends no signal, yet the answer is still true: the
        // list is up to date.
        if (!sameContent(held, updated)) {
            held = updated;
            const QModelIndex at = index(static_cast<int>(r), 0, index(static_cast<int>(s), 0));
            emit dataChanged(at, at);
        }
    }
    return true;
}

// Gives the header for the rows now held, or nothing if the section is neither the offline one nor
// one keyed by its own group's name. moveBuddy() refuses to take a buddy out of a section whose
// header can't be worked out this way.
std::optional<QString> BuddyListModel::headerOf(const ListSection& section) {
    if (section.key == BuddySections::offlineKey) {
        return BuddySections::offlineHeader(section.rows.size());
    }
    if (section.group && section.group->name == section.key) {
        return BuddySections::header(section.key, section.rows.size(), section.group->total);
    }
    return std::nullopt;
}

// The place of the first section that has a block, or the number of sections if there is none. The
// offline section belongs directly before it.
std::size_t BuddyListModel::endOfGroups() const {
    const auto block = std::find_if(sections_.begin(), sections_.end(),
                                    [](const auto& entry) { return entry->section.block.has_value(); });
    return static_cast<std::size_t>(block - sections_.begin());
}

// Carries a buddy across the line between online and offline, from every section it is in to those
// it belongs in now. All the checks come before the first change, so false means that the model is
// as it was.
bool BuddyListModel::moveBuddy(const Presence& presence, const BuddySections::OnlinePlaces& places) {
    const ListRow moved = ListRow::velmorin(presence);
    const bool online = presence.status != Status::offline;
    // Where it is now: every row must be its, shown under the same name, on the other side of the line.
    const auto from = placesOf(moved.id());
    for (const auto& [s, r] : from) {
        const Presence* shown = sections_[s]->section.rows[r].presence();
        // Refuses a row already on the side the presence asks for; that is a change in place,
        // which updatePresence() covers.
        if (shown == nullptr || (shown->status != Status::offline) == online ||
            shown->name != presence.name || !headerOf(sections_[s]->section)) {
            return false;
        }
        // The offline section has to be the last before the blocks. Removing it when it empties
        // would otherwise shift places already noted in `to`.
        if (sections_[s]->section.key == BuddySections::offlineKey && s + 1 != endOfGroups()) {
            return false;
        }
    }
    if (from.empty()) {
        return false;
    }
    // Where it goes: sections that exist, each once, at a place no other row's name ties with (rows
    // of equal names keep an order only a new computation knows).
    std::vector<std::size_t> to;
    bool newOffline = false;
    if (online) {
        for (const std::string& name : places.sections) {
            const auto found = std::find_if(sections_.begin(), sections_.end(), [&](const auto& entry) {
                return entry->section.key != BuddySections::offlineKey && entry->section.group &&
                       entry->section.group->isVelmorin && MergedGroups::sameName(entry->section.key, name);
            });
            if (found == sections_.end()) {
                return false;
            }
            const auto index = static_cast<std::size_t>(found - sections_.begin());
            // Two names can lead to the same section, as sameName() decides the match, and the
            // buddy must be inserted there only once.
            if (std::find(to.begin(), to.end(), index) == to.end()) {
                to.push_back(index);
            }
        }
    } else {
        const auto found = std::find_if(sections_.begin(), sections_.end(), [](const auto& entry) {
            return entry->section.key == BuddySections::offlineKey;
        });
        if (found == sections_.end()) {
            // The offline section comes last, made for its first row.
            newOffline = true;
        } else {
            to.push_back(static_cast<std::size_t>(found - sections_.begin()));
        }
    }
    for (std::size_t s : to) {
        for (const ListRow& row : sections_[s]->section.rows) {
            if (row.sortKey() == moved.sortKey() && row.id() != moved.id()) {
                return false;
            }
        }
    }

    // A buddy in no group counts in the first group's total only while on line.
    const auto redrawHeader = [this, &places](std::size_t s, int64_t counted) {
        // `counted` is -1 when the buddy leaves and 1 when it arrives. It is applied to the total
        // only if places.countedWhileOnline is set, while the header is worked out again either
        // way, since the number of rows has changed too.
        ListSection& section = sections_[s]->section;
        if (places.countedWhileOnline && section.group) {
            section.group->total += counted;
        }
        QString header = *headerOf(section);
        if (header != section.header) {
            section.header = std::move(header);
            const QModelIndex at = index(static_cast<int>(s), 0);
            emit dataChanged(at, at);
        }
    };
    // Out of the old sections, last row first so the places found stay right.
    std::vector<std::size_t> emptied;
    for (auto place = from.rbegin(); place != from.rend(); ++place) {
        const auto [s, r] = *place;
        Entry& entry = *sections_[s];
        beginRemoveRows(index(static_cast<int>(s), 0), static_cast<int>(r), static_cast<int>(r));
        entry.section.rows.erase(entry.section.rows.begin() + static_cast<std::ptrdiff_t>(r));
        entry.ids.erase(entry.ids.begin() + static_cast<std::ptrdiff_t>(r));
        endRemoveRows();
        // Redraws a section's header once, after its last removal, because each call also changes
        // the total. With rows 2 and 5 of section 0, row 5 goes first and is followed by row 2 of
        // the same section, so nothing is redrawn; after row 2 no place is left and the header is.
        if (place + 1 == from.rend() || (place + 1)->first != s) {
            if (entry.section.key == BuddySections::offlineKey && entry.section.rows.empty()) {
                emptied.push_back(s);
            } else {
                redrawHeader(s, -1);
            }
        }
    }
    // An offline section left empty goes; it is the last section, after every group it could feed.
    for (std::size_t s : emptied) {
        beginRemoveRows({}, static_cast<int>(s), static_cast<int>(s));
        sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(s));
        endRemoveRows();
    }
    for (std::size_t s : to) {
        Entry& entry = *sections_[s];
        auto& rows = entry.section.rows;
        // The search needs rows sorted by sortKey(). With keys a and c held, b goes in at row 1,
        // before c; equal keys were turned down above.
        const auto at =
            std::upper_bound(rows.begin(), rows.end(), moved.sortKey(),
                             [](const std::string& key, const ListRow& row) { return key < row.sortKey(); });
        // Worked out before the insertion, which invalidates `at`; the ids are then inserted at
        // the same number.
        const int row = static_cast<int>(at - rows.begin());
        beginInsertRows(index(static_cast<int>(s), 0), row, row);
        rows.insert(at, moved);
        entry.ids.insert(entry.ids.begin() + row, moved.id());
        endInsertRows();
        redrawHeader(s, 1);
    }
    if (newOffline) {
        // Asked for only now, after the removals, and gives the place behind the last group and
        // ahead of the blocks. The section is inserted complete with its row, so its header starts
        // at a count of 1.
        const int at = static_cast<int>(endOfGroups());
        beginInsertRows({}, at, at);
        auto entry = std::make_unique<Entry>();
        entry->section = {BuddySections::offlineKey, BuddySections::offlineHeader(1), std::nullopt, {moved}};
        entry->ids.push_back(moved.id());
        sections_.insert(sections_.begin() + at, std::move(entry));
        endInsertRows();
    }
    return true;
}

// Gives null for a row's index or an invalid one. The pointer leads into the model's own data, so
// it shouldn't be kept across a change.
const ListSection* BuddyListModel::section(const QModelIndex& index) const {
    if (!index.isValid() || index.internalPointer() != nullptr) {
        return nullptr;
    }
    return &sections_[static_cast<std::size_t>(index.row())]->section;
}

// The counterpart for rows: null for a section's index. The internal pointer leads straight to the
// Entry, so the section needn't be looked up.
const ListRow* BuddyListModel::row(const QModelIndex& index) const {
    if (!index.isValid() || index.internalPointer() == nullptr) {
        return nullptr;
    }
    const auto* entry = static_cast<const Entry*>(index.internalPointer());
    return &entry->section.rows[static_cast<std::size_t>(index.row())];
}

QModelIndex BuddyListModel::sectionIndex(std::string_view key) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i]->section.key == key) {
            return index(static_cast<int>(i), 0);
        }
    }
    return {};
}

// Finds the first place only, in section order, for a buddy in several groups; placesOf() finds
// them all. An unknown id gives an invalid index.
QModelIndex BuddyListModel::rowIndex(std::string_view id) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const auto& ids = sections_[i]->ids;
        const auto found = std::find(ids.begin(), ids.end(), id);
        if (found != ids.end()) {
            return index(static_cast<int>(found - ids.begin()), 0, index(static_cast<int>(i), 0));
        }
    }
    return {};
}

QModelIndex BuddyListModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        // The null pointer marks this as a section's index.
        return row < static_cast<int>(sections_.size()) ? createIndex(row, 0, nullptr) : QModelIndex();
    }
    // Rows have no children, so the tree ends at the second level.
    if (parent.internalPointer() != nullptr) {
        return {};
    }
    Entry* entry = sections_[static_cast<std::size_t>(parent.row())].get();
    return row < static_cast<int>(entry->section.rows.size()) ? createIndex(row, 0, entry) : QModelIndex();
}

// The section is searched for by address, because its place may have changed since the child's
// index was made while the Entry stayed where it was.
QModelIndex BuddyListModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalPointer() == nullptr) {
        return {};
    }
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].get() == child.internalPointer()) {
            return createIndex(static_cast<int>(i), 0, nullptr);
        }
    }
    return {};
}

// The invalid root index counts the sections, a section its rows, and a row has none.
int BuddyListModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(sections_.size());
    }
    if (parent.internalPointer() != nullptr) {
        return 0;
    }
    return static_cast<int>(sections_[static_cast<std::size_t>(parent.row())]->section.rows.size());
}

int BuddyListModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant BuddyListModel::data(const QModelIndex& index, int role) const {
    // The this-> is needed because the variable declared here hides the member function of the
    // same name.
    if (const ListSection* section = this->section(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return section->header;
        case keyRole:
            return qs(section->key);
        case isSectionRole:
            return true;
        default:
            return {};
        }
    }
    const ListRow* row = this->row(index);
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return qs(row->name());
    case rowIdRole:
        return qs(row->id());
    case isSectionRole:
        return false;
    case Qt::ToolTipRole:
        if (const Presence* presence = row->presence()) {
            const std::string tip = BuddyRowLook::of(*presence, false).tooltip;
            // An empty tip becomes an invalid QVariant, which tells the view that there is no
            // tooltip to show.
            return tip.empty() ? QVariant() : QVariant(qs(tip));
        }
        return NetworkBuddyRow::tooltip(*row->outside());
    default:
        return {};
    }
}

} // namespace velmorin
