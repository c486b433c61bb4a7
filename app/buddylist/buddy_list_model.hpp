#pragma once
// The buddy list as a tree: sections at the top level, rows under them. A new computation of the
// sections is applied as the changes it makes (sections and rows matched by key and row id, moved,
// inserted, removed, redrawn), never as a reset, so scrolling, hover and expansion stay where they are.
#include "app/buddylist/buddy_sections.hpp"
#include "app/outside/network_rules.hpp"
#include "clientkit/buddylist/merged_group.hpp"

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {

struct ListSection {
    // The key kept in "collapsedGroups".
    std::string key;
    QString header;
    // The merged group behind a group section; none for the offline section.
    std::optional<MergedGroup> group;
    std::vector<ListRow> rows;
    // An outside account's block after the groups and the offline section; it has no rows, and a
    // widget of its own shows it.
    std::optional<NetworkSections::Block> block = std::nullopt;
};

class BuddyListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { keyRole = Qt::UserRole + 1, rowIdRole, isSectionRole };

    explicit BuddyListModel(QObject* parent = nullptr);
    ~BuddyListModel() override;

    void apply(std::vector<ListSection> sections);
    // Every row asks to be drawn again (the idle times moved on).
    void refreshRows();
    // Only the rows `changed` picks ask to be drawn again, each on its own.
    void refreshRows(const std::function<bool(const ListRow&)>& changed);
    // Redraws the buddy's rows with its new presence, in place. False, changing nothing, when the
    // change would move the buddy: it is shown nowhere yet, or it goes on or off line.
    bool updatePresence(const Presence& presence);
    // Moves the buddy that went on or off line: its rows leave their sections and it is inserted in
    // its place in each of its online places' sections or in the offline section, and the headers of
    // those sections are redrawn; no other section is touched. False, changing nothing, when this is
    // no such move or a new computation of the sections is needed to know the places.
    bool moveBuddy(const Presence& presence, const BuddySections::OnlinePlaces& places);

    const ListSection* section(const QModelIndex& index) const;
    const ListRow* row(const QModelIndex& index) const;
    QModelIndex sectionIndex(std::string_view key) const;
    QModelIndex rowIndex(std::string_view id) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Entry;
    void applyRows(Entry& entry, int sectionRow, std::vector<ListRow> rows);
    // Every (section, row) that shows the row with this id, in order.
    std::vector<std::pair<std::size_t, std::size_t>> placesOf(const std::string& id) const;
    // The section's header after its rows changed; false for a section with no header rule.
    static std::optional<QString> headerOf(const ListSection& section);
    // Where the outside accounts' blocks begin: the end of the groups and the offline section.
    std::size_t endOfGroups() const;

    std::vector<std::unique_ptr<Entry>> sections_;
};

} // namespace velmorin
