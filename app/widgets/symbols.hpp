#pragma once
// The symbols the windows name ("lock.shield", "xmark", …), each drawn for this project as a one-colour
// SVG and painted in the colour the caller asks for. A name without a drawing falls back to the
// desktop's icon theme.
#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace velmorin {

struct Symbols {
    // The resource path of a name's drawing, or empty when there is none.
    static QString file(std::string_view name);
    // The symbol at a size in device-independent pixels, sharp at the given density.
    static QPixmap pixmap(std::string_view name, int size, const QColor& color, double devicePixelRatio);
    static QIcon icon(std::string_view name, const QColor& color);
    // The application's own icon.
    static QIcon appIcon();
};

} // namespace velmorin
