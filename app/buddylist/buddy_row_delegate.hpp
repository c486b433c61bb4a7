#pragma once
// Draws the buddy list: section headers with their disclosure arrow, and each row with its status,
// avatar slot, name, marks and secondary line. A click on a row's activity link opens it.
#include "app/appearance/skin_row_marks.hpp"
#include "app/buddylist/buddy_row_look.hpp"

#include "app/widgets/text/outside_text_items.hpp"
#include "clientkit/buddylist/list_row.hpp"

#include <functional>
#include <optional>
#include <string>

class QAbstractItemView;

namespace velmorin {

class AvatarIconPainter;
class BuddyListModel;

class BuddyRowDelegate : public OutsideTextItems {
    Q_OBJECT

public:
    using LinkHandler =
        std::function<void(const std::optional<std::string>& app, const std::optional<std::string>& url)>;
    using HostCheck = std::function<bool(const std::string&)>;
    using WaitCheck = std::function<bool(const std::string& key)>;

    // Buddy icons are drawn by `icons` when given; without it every row shows its emoji.
    BuddyRowDelegate(const BuddyListModel& model, HostCheck isHost, LinkHandler openLink,
                     AvatarIconPainter* icons = nullptr, QObject* parent = nullptr);

    // Rows whose conversation waits for the member (by the name's key) are marked.
    void setWaitCheck(WaitCheck waits) { waits_ = std::move(waits); }
    // The same for an outside buddy's row.
    using OutsideWaitCheck = std::function<bool(const ListRow::Outside& row)>;
    void setOutsideWaitCheck(OutsideWaitCheck waits) { outsideWaits_ = std::move(waits); }
    bool waits(const ListRow::Outside& row) const { return outsideWaits_ && outsideWaits_(row); }
    // What the row of this buddy shows now.
    BuddyRowLook lookOf(const Presence& buddy) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The chosen row's highlight, or the tint of the row under the pointer.
    static void paintTint(QPainter& painter, const QStyleOptionViewItem& option);
    void paintSection(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const BuddyListModel& model_;
    HostCheck isHost_;
    WaitCheck waits_;
    OutsideWaitCheck outsideWaits_;
    LinkHandler openLink_;
    AvatarIconPainter* icons_;
    SkinRowMarks skinMarks_;
};

} // namespace velmorin
