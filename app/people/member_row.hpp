#pragma once
// The White Pages' results: a list model of members and the row that draws one — the avatar, then
// the dot, name, newcomer badge, number and flag, and below them where they are and what they are
// into. A long unbroken name wraps within the row.
#include "protocol/records/members/member_summary.hpp"

#include "app/widgets/text/outside_text_items.hpp"
#include <QAbstractListModel>

#include <vector>

namespace velmorin {

class MemberListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setMembers(std::vector<MemberSummary> members);
    const std::vector<MemberSummary>& members() const { return members_; }
    const MemberSummary* member(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<MemberSummary> members_;
};

// Where a row's parts go, for drawing and for its height alike.
struct MemberRowLayout {
    QRectF avatar;
    QRectF dot;
    QRectF name;
    QPointF badge;
    QRectF number;
    QRectF flag;
    QRectF secondLine;
    double height = 0;

    static MemberRowLayout of(const MemberSummary& member, const QRectF& row);
};

class MemberRow : public OutsideTextItems {
    Q_OBJECT

public:
    explicit MemberRow(const MemberListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const MemberListModel& model_;
};

} // namespace velmorin
