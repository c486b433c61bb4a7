#pragma once
// The text styles of every window, in one table. Sizes are in device-independent pixels, so a window
// looks the same on every screen density.
#include <QFont>

#include <functional>

class QWidget;

namespace velmorin {

// `code` is a monospaced face at the body's size (a skin's too), for codes and logs whose letters must
// stay apart; `fingerprint` the same at a fixed small size.
enum class TextRole {
    body,
    callout,
    headline,
    caption,
    caption2,
    avatar,
    stripTitle,
    stripSubtitle,
    fingerprint,
    code
};

struct TextStyles {
    // The role's font in the look worn now: a font taken once keeps the skin it was taken under.
    static QFont font(TextRole style);
    // The role's font in the looks without a skin, which the app's sizes are drawn for.
    static QFont standard(TextRole style);
    // The widget's font in a role, given now and again on every change of look (a skin's font stands
    // in for it, at its own size); `adjust` (bold, a larger size) is applied to it each time. A later
    // role for the same widget replaces this one, and a font set on the widget by hand ends it.
    static void give(QWidget& widget, TextRole style, std::function<void(QFont&)> adjust = {});
    // The widget's font underlined from now on, whatever font it is given after or before: its role's
    // (at every change of look), the one it takes from its window, or one set by hand. A link's cue.
    static void keepUnderlined(QWidget& widget);
    // A monospaced face at a pixel size.
    static QFont monospaced(int pixelSize);
    // The font at `factor` times its size, in the unit it was set in: a font set in pixels has no
    // point size to scale.
    static QFont scaled(QFont font, double factor);
};

} // namespace velmorin
