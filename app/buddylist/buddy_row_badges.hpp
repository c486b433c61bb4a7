#pragma once
// The marks a buddy row draws after the name, in order: the service's own account, the newcomer
// badge and the classic client, each in its short form.
#include "app/buddylist/buddy_row_look.hpp"

#include <QPointF>

class QPainter;

namespace velmorin {

struct BuddyRowBadges {
    static constexpr double gap = 4;

    // The width the marks take after the name, their leading gap included; 0 without any.
    static double width(const BuddyRowLook& look);
    // Draws them from `left`, centred on the line `middle`.
    static void paint(QPainter& painter, const BuddyRowLook& look, double left, double middle);
};

} // namespace velmorin
