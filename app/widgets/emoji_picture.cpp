#include "app/widgets/emoji_picture.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/outside_text.hpp"
#include "app/widgets/palette_rules.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QAbstractButton>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace velmorin::EmojiPicture {

QFont colourFont(const QFont& font) {
    // "emoji" is the desktop's name for its emoji face; it resolves to a real family once.
    static const QString emojiFamily = QFontInfo(QFont(QStringLiteral("emoji"))).family();
    QStringList families = font.families();
    if (families.isEmpty()) {
        families.append(font.family());
    }
    if (!emojiFamily.isEmpty() && !families.contains(emojiFamily)) {
        families.prepend(emojiFamily);
    }
    QFont colour = font;
    colour.setFamilies(families);
    return colour;
}

QString shown(std::string_view text) { return OutsideText::line(unicode::graphemePrefix(text, 1)); }

QString shown(const QString& text) {
    // The longest emoji (a family joined with ZWJs, a tagged flag) is a few dozen UTF-16 units: only a
    // text's start is converted, whatever its length.
    constexpr qsizetype longestEmoji = 64;
    return shown(text.left(longestEmoji).toStdString());
}

QPixmap of(const QString& text, const QFont& font, QSizeF box, qreal ratio, const QColor& ink) {
    const QString emoji = shown(text);
    const QString key = QStringLiteral("emoji:%1:%2:%3:%4:%5x%6:%7")
                            .arg(emoji, font.family())
                            .arg(font.pixelSize())
                            .arg(ratio)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ink.rgba());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) {
        return picture;
    }
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(box.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(box.height() * ratio))));
    picture = QPixmap(pixels);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(colourFont(font));
    painter.setPen(ink);
    painter.drawText(QRectF(QPointF(0, 0), box), Qt::AlignCenter | Qt::TextSingleLine, emoji);
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

void show(QLabel& label, const QString& emoji, const QFont& font, QSizeF box) {
    PaletteRules::picture(label, [&label, emoji, font, box](const QPalette& palette) {
        return of(emoji, font, box, label.devicePixelRatioF(), palette.color(label.foregroundRole()));
    });
}

QSizeF size(const QString& text, const QFont& font) {
    const QString emoji = shown(text);
    // Few emoji and fonts ever meet here; the key holds everything the measure depends on.
    static QHash<QString, QSizeF> kept;
    const QString key = emoji + QChar(0) + font.key();
    const auto found = kept.constFind(key);
    if (found != kept.constEnd()) {
        return *found;
    }
    // Measured in the face it is drawn in.
    const QFontMetricsF metrics(colourFont(font));
    const QSizeF measured(metrics.horizontalAdvance(emoji), metrics.height());
    if (kept.size() > 4096) {
        kept.clear();
    }
    kept.insert(key, measured);
    return measured;
}

QColor tileColor(const QPalette& around, Tile tile) {
    const bool dark = around.color(QPalette::Window).lightness() < 128;
    // Light enough that the darkest ink an emoji face draws in (near-black) reads on it as a symbol.
    const QColor darkestInk(0x30, 0x30, 0x30);
    const QColor plain = dark ? QColor(0xe4, 0xe4, 0xe8) : PaletteRules::tinted(around, around.color(QPalette::WindowText), 0.06);
    if (tile == Tile::plain) {
        return plain;
    }
    QPalette under = around;
    under.setColor(QPalette::Window, plain);
    const QColor chosen = PaletteRules::tinted(under, around.color(QPalette::Highlight), 0.3);
    return Theme::readableOn(chosen, darkestInk, Theme::symbolContrast);
}

void tiled(QAbstractButton& button, Tile tile) {
    // In colour, not a text face's outline in the button's ink, which on a light tile in a dark look
    // would be light on light.
    if (button.font() != colourFont(button.font())) {
        button.setFont(colourFont(button.font()));
    }
    PaletteRules::rounded(button, 6, [tile](const QPalette& around) { return tileColor(around, tile); });
}

} // namespace velmorin::EmojiPicture
