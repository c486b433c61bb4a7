#pragma once
// An emoji drawn once into a picture and kept. Qt's raster engine caches no glyph over 64 pixels and a
// colour emoji font scales a large bitmap at every draw, so views that draw the same emoji again and
// again (list rows, a room's scene every second) draw this picture instead.
#include "protocol/records/outside_words.hpp"

#include <QColor>
#include <QPixmap>
#include <QSizeF>

#include <string>
#include <string_view>

class QAbstractButton;
class QFont;
class QLabel;
class QLineEdit;
class QWidget;
class QPainter;
class QPalette;
class QRectF;
class QString;

namespace velmorin::EmojiPicture {

// The font with the desktop's colour emoji face ahead of its own families. A text face may carry black
// outlines of a few emoji (DejaVu Sans draws 😎 and 🐱) and would win the fallback over the colour face;
// every other character still comes from the font's own families.
QFont colourFont(const QFont& font);

// What of a text sent as an emoji (an avatar, a prop) is drawn: its first character as a reader counts
// it. The rest is never drawn or measured, so that a long text can't make a picture, a row or a scene's
// drawing as wide as itself.
QString shown(const QString& text);
QString shown(std::string_view text);
inline QString shown(const std::string& text) {
    return shown(std::string_view(text));
}
QString shown(const OutsideWords& text);

// The shown emoji centred on one line in a transparent picture of `box` points at `ratio` pixels per point,
// in colour where the desktop has a colour emoji face. Anything drawn without one (a letter, an
// outline emoji) takes `ink`: the text colour of the view it is drawn for, so it reads light or dark.
QPixmap of(const QString& emoji, const QFont& font, QSizeF box, qreal ratio, const QColor& ink);
// The same shown on a label in its text colour, drawn again whenever the label's palette changes.
void show(QLabel& label, const QString& emoji, const QFont& font, QSizeF box);
// The shown emoji's advance and the font's line height, kept: measuring a colour emoji loads its bitmap.
QSizeF size(const QString& emoji, const QFont& font);

// Whether an emoji button is the one chosen now (the member's current face).
enum class Tile { plain, chosen };
// The tile an emoji button stands on, made of the palette around it: in a dark look a light one, since
// a black emoji (a top hat, sunglasses) vanishes on a dark window; in a light look a faint one. The
// chosen one is tinted with the highlight and stays as light.
QColor tileColor(const QPalette& around, Tile tile);
// Every emoji grid's buttons stand on that tile, taken again on every change of look, in the colour face.
void tiled(QAbstractButton& button, Tile tile = Tile::plain);

// What an emoji shown as a symbol stands on: `ground` itself where the darkest ink an emoji face draws
// in reads on it at 3:1, else the plain tile. A dark look's field or window leaves a top hat or
// sunglasses invisible; a light one keeps its own ground.
QColor groundFor(const QPalette& around, const QColor& ground);
// A field the member types an emoji into (a prop's, a status's) in the colour face, on `groundFor` its
// base, its text and placeholder reading there, taken again on every change of look.
void field(QLineEdit& field);
// A widget that shows an emoji by itself (a label, a picture's stand-in while it loads) stands on a
// tile wherever its window's ground is too dark for a dark emoji, taken again on every change of look.
void onGround(QWidget& widget);
// The same for an emoji a view paints on `ground` in `box`: the tile painted there when it is wanted.
// Whether it was.
bool paintGround(QPainter& painter, const QRectF& box, const QPalette& around, const QColor& ground);

} // namespace velmorin::EmojiPicture
