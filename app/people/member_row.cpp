/*
 * Lists members in a view and draws each as a row with avatar, presence dot, name, badge, number,
 * flag and an optional second line. MemberListModel owns the members, and MemberRow, the delegate,
 * fetches each one from it by index. All geometry comes from MemberRowLayout::of, which sizeHint,
 * paint and helpEvent each call afresh, so the height asked for, the drawing and the flag's
 * tooltip area agree as long as the row's width is the same. A new part of the row therefore needs
 * its place there first, then its drawing in paint.
 */
#include "app/people/member_row.hpp"

#include "app/appearance/theme.hpp"
#include "app/people/find_people_rules.hpp"
#include "app/people/profile_rules.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/layout/spanning_rows.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "protocol/records/countries/countries.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velmorin {
namespace {

constexpr double padding = 6;
constexpr double dotSide = 7;
constexpr double gap = 5;

QFont avatarFont() {
    QFont font;
    font.setPixelSize(22);
    return font;
}

QFont nameFont() {
    QFont font = TextStyles::font(TextRole::body);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString numberText(const MemberSummary& member) {
    return QStringLiteral("#") + QString::number(member.number);
}

QString flagText(const MemberSummary& member) {
    return member.country ? qs(Countries::flag(*member.country)) : QString();
}

// How many lines a name wraps onto before it ends in an ellipsis: a hostile name can't make a row
// taller than a few of them.
constexpr int nameLines = 2;

// The name as the row shows it: outside text on a line, wrapped anywhere within the width. Gives the
// height of its lines.
double layOutName(QTextLayout& layout, const MemberSummary& member, double width) {
    // Both the measuring and the painting come through here, so that text, font and wrapping can't
    // differ between the two.
    layout.setText(OutsideText::line(member.name));
    layout.setFont(nameFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    const int height = TextLines::layOut(layout, static_cast<int>(std::max(width, 1.0)), nameLines);
    // At least one line of the name's font, so that a name that yields no line still leaves room
    // for the dot and the number beside it.
    return std::max<double>(height, QFontMetricsF(nameFont()).height());
}

} // namespace

// Replaces the list whole between the reset calls, which make views drop their indexes. Pointers
// handed out by member point into the old list and must not be kept across this.
void MemberListModel::setMembers(std::vector<MemberSummary> members) {
    beginResetModel();
    members_ = std::move(members);
    endResetModel();
}

// Null for an invalid index or a row past the end, which the delegate's methods take as nothing to
// draw or measure.
const MemberSummary* MemberListModel::member(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= static_cast<int>(members_.size())) {
        return nullptr;
    }
    return &members_[static_cast<std::size_t>(index.row())];
}

int MemberListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a member, and members have no children.
    return parent.isValid() ? 0 : static_cast<int>(members_.size());
}

QVariant MemberListModel::data(const QModelIndex& index, int role) const {
    const MemberSummary* shown = member(index);
    if (shown == nullptr) {
        return {};
    }
    // The delegate draws from the member itself, so this text serves what asks the model instead,
    // such as screen readers and the view's search by typing.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return OutsideText::itemText(shown->name);
    }
    return {};
}

// Uses only the row's left, right and top; its height is worked out here, which is why sizeHint
// can pass a rectangle of height 0.
MemberRowLayout MemberRowLayout::of(const MemberSummary& member, const QRectF& row) {
    MemberRowLayout layout;
    const QFontMetricsF avatar(avatarFont());
    const QFontMetricsF caption(TextStyles::font(TextRole::caption));
    const double avatarWidth = avatar.horizontalAdvance(qs(member.avatar)) + 2;
    // The height stays 0 for now, because it depends on how many lines the name takes and whether
    // there is a second line; it is filled in at the end.
    layout.avatar = QRectF(row.left() + padding, row.top(), avatarWidth, 0);
    const double left = layout.avatar.right() + 8;
    // Adds up what must fit behind the name, before the name is laid out, because the name wraps
    // within what these parts leave over.
    double trailing = gap + caption.horizontalAdvance(numberText(member));
    const QString flag = flagText(member);
    if (member.country) {
        trailing += gap + caption.horizontalAdvance(flag);
    }
    const double badgeWidth =
        member.newMember == true ? NewBadge::look(BadgeForm::short_, false).size().width() : 0;
    if (member.newMember == true) {
        trailing += gap + badgeWidth;
    }
    const double nameLeft = left + dotSide + gap;
    // In a row from 0 to 400 with an avatar 30 wide, the dot starts at 44 and the name at 56. If
    // the trailing parts take 45, the name gets 400 - 6 - 56 - 45 = 293. In a row 120 wide that
    // would be 13, and is raised to 40.
    const double nameWidth = std::max(40.0, row.right() - padding - nameLeft - trailing);
    QTextLayout name;
    const double nameHeight = layOutName(name, member, nameWidth);
    // A name on one line takes only its own width, so that the badge and number follow right
    // behind it; a wrapped name takes the full width it was given.
    const double naturalName = name.lineCount() == 1 ? name.lineAt(0).naturalTextWidth() : nameWidth;
    const double top = row.top() + padding;
    // The added pixel matters when paint lays the name out again at this width, which layOutName
    // truncates to whole pixels: a name 80.6 wide gets 81.6, truncated to 81, and still fits on
    // its line.
    layout.name = QRectF(nameLeft, top, std::min(nameWidth, naturalName + 1), nameHeight);
    const double lineHeight = QFontMetricsF(nameFont()).height();
    layout.dot = QRectF(left, top + (lineHeight - dotSide) / 2, dotSide, dotSide);
    double x = layout.name.right() + gap;
    if (member.newMember == true) {
        layout.badge =
            QPointF(x, top + (lineHeight - NewBadge::look(BadgeForm::short_, false).size().height()) / 2);
        x += badgeWidth + gap;
    }
    layout.number = QRectF(x, top, caption.horizontalAdvance(numberText(member)) + 1, lineHeight);
    x = layout.number.right() + gap;
    if (member.country) {
        layout.flag = QRectF(x, top, caption.horizontalAdvance(flag) + 1, lineHeight);
    }
    double bottom = top + nameHeight;
    // Without a second line its rectangle stays empty and the row ends below the name.
    if (!FindPeopleRules::secondLine(member).empty()) {
        layout.secondLine = QRectF(left, bottom + 1, row.right() - padding - left, caption.height());
        bottom = layout.secondLine.bottom();
    }
    // The taller of text and avatar decides. With a name 18 high and a caption 14 high, the text
    // ends at 6 + 18 + 1 + 14 = 39, or 45 with padding; an avatar 27 high needs 27 + 12 = 39, so
    // the row is 45. Without the second line the text needs 30 and the avatar's 39 wins.
    layout.height = std::max(bottom + padding, row.top() + avatar.height() + 2 * padding) - row.top();
    layout.avatar.setTop(row.top());
    layout.avatar.setHeight(layout.height);
    return layout;
}

MemberRow::MemberRow(const MemberListModel& model, QObject* parent)
    : OutsideTextItems(parent), model_(model) {}

QSize MemberRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MemberSummary* member = model_.member(index);
    if (member == nullptr) {
        return {};
    }
    // A view asks for heights before it places rows: its viewport's width is what a row gets.
    const double width = SpanningRows::width(option, 400);
    const auto layout = MemberRowLayout::of(*member, QRectF(0, 0, width, 0));
    // Rounded up, so that a fractional height doesn't cost the row its last partial pixel.
    return {static_cast<int>(width), static_cast<int>(std::ceil(layout.height))};
}

void MemberRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const MemberSummary* member = model_.member(index);
    if (member == nullptr) {
        return;
    }
    // The view draws its other rows with the same painter, so the font, pen, brush and smoothing
    // set here are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // The paler texts are the ink faded over the row's ground, opaque, to read there as drawn in the
    // small face.
    const QColor ground = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const double drawnAt = Theme::drawnContrastFor(TextStyles::font(TextRole::caption));
    const QColor secondary = ColorMath::faded(ink, ground, 0.55, drawnAt);
    const QColor tertiary = ColorMath::faded(ink, ground, 0.35, drawnAt);
    const auto layout = MemberRowLayout::of(*member, QRectF(option.rect));

    painter->setFont(avatarFont());
    painter->setPen(ink);
    painter->drawText(layout.avatar, Qt::AlignCenter, OutsideText::line(member->avatar));
    QColor dot;
    // The dot's colour is asked for against the row's actual ground, so a selected row gets one
    // meant for the highlight colour, not for the plain base.
    switch (FindPeopleRules::dot(member->status)) {
    case FindPeopleRules::Dot::orange:
        dot = Theme::presence(Theme::Presence::away, option.palette, ground);
        break;
    case FindPeopleRules::Dot::grey:
        dot = Theme::presence(Theme::Presence::offline, option.palette, ground);
        break;
    case FindPeopleRules::Dot::green:
        dot = Theme::presence(Theme::Presence::online, option.palette, ground);
        break;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(dot);
    painter->drawEllipse(layout.dot);
    painter->setFont(nameFont());
    painter->setPen(ink);
    QTextLayout name;
    // Laid out again at the width the layout settled on, so the lines break as they did when the
    // height was measured.
    layOutName(name, *member, layout.name.width());
    TextLines::draw(*painter, name, layout.name.topLeft());
    if (member->newMember == true) {
        NewBadge::current(BadgeForm::short_).paint(*painter, layout.badge);
    }
    painter->setFont(TextStyles::font(TextRole::caption));
    painter->setPen(tertiary);
    painter->drawText(layout.number, Qt::AlignLeft | Qt::AlignVCenter, numberText(*member));
    if (member->country) {
        painter->setPen(ink);
        painter->drawText(layout.flag, Qt::AlignLeft | Qt::AlignVCenter, flagText(*member));
    }
    const std::string second = FindPeopleRules::secondLine(*member);
    if (!second.empty()) {
        painter->setPen(secondary);
        painter->drawText(
            layout.secondLine, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(painter->font())
                .elidedText(qs(second), Qt::ElideRight, static_cast<int>(layout.secondLine.width())));
    }
    painter->restore();
}

bool MemberRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                          const QModelIndex& index) {
    const MemberSummary* member = model_.member(index);
    if (member != nullptr && member->country && event->type() == QEvent::ToolTip) {
        const auto layout = MemberRowLayout::of(*member, QRectF(option.rect));
        // The flag answers within two pixels around it too, as it is a small target: one 20 by 18
        // reacts over 24 by 22. A tooltip request elsewhere in the row goes to the base class.
        if (layout.flag.adjusted(-2, -2, 2, 2).contains(event->pos())) {
            PlainByDefault::showTip(event->globalPos(), qs(ProfileRules::countryName(*member->country)),
                                    view);
            return true;
        }
    }
    return OutsideTextItems::helpEvent(event, view, option, index);
}

} // namespace velmorin
