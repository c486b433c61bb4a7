#pragma once
// The badge beside a member signed on with a classic client: "💾 on <client>" on a profile,
// "💾 <client>" in lists, on a blue capsule; its text colour follows light and dark at each paint.
#include "app/widgets/controls/capsule_badge.hpp"
#include "app/widgets/controls/new_badge.hpp"

namespace velmorin {

class ClassicBadge : public CapsuleBadgeView {
    Q_OBJECT

public:
    ClassicBadge(const QString& client, BadgeForm form, QWidget* parent = nullptr);

    static QString text(const QString& client, BadgeForm form);
    static QString help(const QString& client);
    static QColor ink(bool dark);
    static CapsuleBadge look(const QString& client, BadgeForm form, bool dark);
    static CapsuleBadge current(const QString& client, BadgeForm form);
};

} // namespace velmorin
