#pragma once
// The symbols the windows name ("lock.shield", "xmark", …), each drawn for this project as a one-colour
// SVG and painted in the colour the caller asks for. A name without a drawing falls back to the
// desktop's icon theme. An icon asked in a palette role or an ink rule takes its colour from the
// palette of the moment each time it is drawn, so a switch between light and dark needs no rebuild; a
// selected row draws every symbol in the highlight's text colour. The palette is the surface's the
// symbol is drawn on (a button's, a banner's, a skin's paper), as the style says while it draws a
// control, and the ink is made to read at 3:1 on that surface's ground.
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
    // A shape drawn by someone else (the style's overflow arrows) in a role of the surface's palette.
    static QIcon icon(const QIcon& shape, QPalette::ColorRole role);
    // The application's own icon.
    static QIcon appIcon();

    // The surface the icons drawn while this lives are on: a control's palette as the style draws it,
    // and the role of the ground under its symbol. Outside one, the application's palette and window.
    class Surface {
    public:
        Surface(const QPalette& palette, QPalette::ColorRole ground);
        ~Surface();
        Surface(const Surface&) = delete;
        Surface& operator=(const Surface&) = delete;
        static const Surface* current();
        const QPalette& palette() const { return palette_; }
        QPalette::ColorRole ground() const { return ground_; }

    private:
        QPalette palette_;
        QPalette::ColorRole ground_;
        const Surface* outer_;
    };
};

} // namespace velmorin
