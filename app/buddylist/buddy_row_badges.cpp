/*
 * Lays out the marks after a buddy's name from left to right, with width measuring the same
 * sequence that paint draws, so a caller can reserve the room before drawing.
 */
#include "app/buddylist/buddy_row_badges.hpp"

#include "app/widgets/controls/classic_badge.hpp"
#include "app/widgets/controls/host_mark.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QPainter>

#include <optional>
#include <vector>

namespace velmorin {
namespace {

std::vector<CapsuleBadge> capsules(const BuddyRowLook& look) {
    std::vector<CapsuleBadge> badges;
    if (look.newBadge) {
        badges.push_back(NewBadge::current(BadgeForm::short_));
    }
    if (look.classicBadge) {
        badges.push_back(ClassicBadge::current(qs(*look.classicBadge), BadgeForm::short_));
    }
    return badges;
}

} // namespace

// Must advance exactly as paint does: a change to the order, gap or sizes in one belongs in the
// other too.
double BuddyRowBadges::width(const BuddyRowLook& look) {
    double width = look.hostMark ? gap + HostMark::side : 0;
    for (const CapsuleBadge& badge : capsules(look)) {
        width += gap + badge.size().width();
    }
    return width;
}

void BuddyRowBadges::paint(QPainter& painter, const BuddyRowLook& look, double left, double middle) {
    double x = left;
    if (look.hostMark) {
        // The gap precedes each mark, so the first stands clear of the name and nothing trails the
        // last.
        HostMark::paint(painter, QPointF(x + gap, middle - HostMark::side / 2.0));
        x += gap + HostMark::side;
    }
    for (const CapsuleBadge& badge : capsules(look)) {
        badge.paint(painter, QPointF(x + gap, middle - badge.size().height() / 2));
        x += gap + badge.size().width();
    }
}

} // namespace velmorin
