/*
 * Supplies the badge's words and colours, and hands the base view a function rather than a
 * finished badge, so each call reads the shared look afresh. current() takes the look's darkness
 * and passes it to look(), which joins text() and ink() with a green fill.
 */
#include "app/widgets/controls/new_badge.hpp"

#include "app/appearance/look.hpp"

namespace velmorin {

NewBadge::NewBadge(BadgeForm form, QWidget* parent)
    : CapsuleBadgeView([form] { return current(form); }, help(form), parent) {
    setObjectName(QStringLiteral("newBadge"));
}

QString NewBadge::text(BadgeForm form) {
    return form == BadgeForm::long_ ? QStringLiteral("\U0001F331 new here")
                                    : QStringLiteral("\U0001F331 new");
}

QString NewBadge::help(BadgeForm form) {
    return form == BadgeForm::long_ ? QStringLiteral("New to Velmorin: say hi!")
                                    : QStringLiteral("New to Velmorin");
}

QColor NewBadge::ink(bool dark) {
    return dark ? QColor::fromRgbF(0.56f, 0.88f, 0.69f) : QColor::fromRgbF(0.04f, 0.35f, 0.21f);
}

CapsuleBadge NewBadge::look(BadgeForm form, bool dark) {
    QColor green(0x34, 0xc7, 0x59);
    // Green at 18% opacity lets the surface behind show through, so one fill serves both looks.
    green.setAlphaF(0.18f);
    return {.text = text(form), .ink = ink(dark), .fill = green};
}

CapsuleBadge NewBadge::current(BadgeForm form) {
    return look(form, LookSource::shared().look().isDark);
}

} // namespace velmorin
