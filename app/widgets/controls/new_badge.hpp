#pragma once
// The newcomer badge after the name of a member new to the service: "🌱 new" in lists, "🌱 new here"
// on a profile. Its text colour is chosen at each paint from whether the look is dark.
#include "app/widgets/controls/capsule_badge.hpp"

namespace velmorin {

enum class BadgeForm { short_, long_ };

class NewBadge : public CapsuleBadgeView {
    Q_OBJECT

public:
    explicit NewBadge(BadgeForm form, QWidget* parent = nullptr);

    static QString text(BadgeForm form);
    static QString help(BadgeForm form);
    static QColor ink(bool dark);
    static CapsuleBadge look(BadgeForm form, bool dark);
    // For list delegates: the short badge as the current look draws it.
    static CapsuleBadge current(BadgeForm form);
};

} // namespace velmorin
