/*
 * Makes a client's name into a badge whose text colour depends on light or dark. The constructor
 * gives the base class a callback to current(), which reads the shared look at each call and
 * passes it to look(). The badge can also be had from look() or current() without a widget.
 */
#include "app/widgets/controls/classic_badge.hpp"

#include "app/appearance/look.hpp"
#include "app/widgets/text/outside_text.hpp"

namespace velmorin {

// The callback captures the name and form by value, because it is kept in the widget and outlives
// the constructor's arguments.
ClassicBadge::ClassicBadge(const QString& client, BadgeForm form, QWidget* parent)
    : CapsuleBadgeView([client, form] { return current(client, form); }, help(client), parent) {
    setObjectName(QStringLiteral("classicBadge"));
    // The client's name is the server's: in a narrow place it is cut, never widening the window.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString ClassicBadge::text(const QString& client, BadgeForm form) {
    return (form == BadgeForm::long_ ? QStringLiteral("\U0001F4BE on ") : QStringLiteral("\U0001F4BE ")) +
           client;
}

QString ClassicBadge::help(const QString& client) {
    return OutsideText::shownSentence(
        Sentence::of("On %1, a classic client: pictures, formatting, buzzes and "
                     "the like reach them the way an old client shows them",
                     {client.toStdString()}));
}

QColor ClassicBadge::ink(bool dark) {
    return dark ? QColor::fromRgbF(0.66f, 0.76f, 1.0f) : QColor::fromRgbF(0.11f, 0.25f, 0.6f);
}

CapsuleBadge ClassicBadge::look(const QString& client, BadgeForm form, bool dark) {
    QColor blue(0x00, 0x7a, 0xff);
    // At 16 % opacity the background shows through, so one fill serves light and dark, and only
    // the ink changes.
    blue.setAlphaF(0.16f);
    return {.text = text(client, form), .ink = ink(dark), .fill = blue};
}

CapsuleBadge ClassicBadge::current(const QString& client, BadgeForm form) {
    return look(client, form, LookSource::shared().look().isDark);
}

} // namespace velmorin
