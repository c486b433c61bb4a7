#pragma once
// The symbols the windows name ("lock.shield", "xmark", …), each drawn for this project as a one-colour
// SVG and painted in the colour the caller asks for. A name without a drawing falls back to the
// desktop's icon theme. An icon asked in a palette role or an ink rule takes its colour from the
// palette of the moment each time it is drawn, so a switch between light and dark needs no rebuild; a
// selected row draws every symbol in the highlight's text colour.
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <string_view>

namespace velmorin {

struct Symbols {
    // A symbol's colour made from the palette it is drawn with (its colour group set for the icon's
    // state): `Theme::orange`, or a palette role's colour.
    using InkRule = std::function<QColor(const QPalette& palette)>;

    // The resource path of a name's drawing, or empty when there is none.
    static QString file(std::string_view name);
    // The symbol at a size in device-independent pixels, sharp at the given density, in a colour of
    // now: a label shows one through PaletteRules::symbol, which draws it again on a change of look.
    static QPixmap pixmap(std::string_view name, int size, const QColor& color, double devicePixelRatio);
    static QIcon icon(std::string_view name, const QColor& color);
    static QIcon icon(std::string_view name, QPalette::ColorRole role);
    static QIcon icon(std::string_view name, InkRule rule);
    // The application's own icon.
    static QIcon appIcon();
};

} // namespace velmorin
