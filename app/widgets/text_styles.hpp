#pragma once
// The text styles of every window, in one table. Sizes are in device-independent pixels, so a window
// looks the same on every screen density.
#include <QFont>

namespace velmorin {

enum class TextRole { body, callout, headline, caption, caption2, avatar, stripTitle, stripSubtitle, fingerprint };

struct TextStyles {
    static QFont font(TextRole style);
    // A monospaced face at a pixel size.
    static QFont monospaced(int pixelSize);
    // The font at `factor` times its size, in the unit it was set in: a font set in pixels has no
    // point size to scale.
    static QFont scaled(QFont font, double factor);
};

} // namespace velmorin
