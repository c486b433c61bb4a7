#pragma once
// An emoji drawn once into a picture and kept. Qt's raster engine caches no glyph over 64 pixels and a
// colour emoji font scales a large bitmap at every draw, so views that draw the same emoji again and
// again (list rows, a room's scene every second) draw this picture instead.
#include <QPixmap>
#include <QSizeF>

class QFont;
class QString;

namespace velmorin::EmojiPicture {

// The emoji centred on one line in a transparent picture of `box` points at `ratio` pixels per point,
// in black where the font has no colour for it.
QPixmap of(const QString& emoji, const QFont& font, QSizeF box, qreal ratio);
// The emoji's advance and the font's line height, kept: measuring a colour emoji loads its bitmap.
QSizeF size(const QString& emoji, const QFont& font);

} // namespace velmorin::EmojiPicture
