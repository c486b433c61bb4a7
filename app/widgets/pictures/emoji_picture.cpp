#include "app/widgets/pictures/emoji_picture.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QAbstractButton>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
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

QString shown(std::string_view text) {
    return OutsideText::line(unicode::graphemePrefix(text, 1));
}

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
    onGround(label);
    PaletteRules::picture(label, [&label, emoji, font, box](const QPalette& palette) {
        // An outline emoji reads on the tile the label may stand on.
        const QColor ground = groundFor(palette, palette.color(QPalette::Window));
        return of(
            emoji, font, box, label.devicePixelRatioF(),
            ColorMath::readableOn(palette.color(label.foregroundRole()), ground, Theme::symbolContrast));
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

namespace {

// The darkest ink an emoji face draws in: near-black.
const QColor darkestInk(0x30, 0x30, 0x30);
constexpr double tileRadius = 6;

} // namespace

QColor tileColor(const QPalette& around, Tile tile) {
    const bool dark = around.color(QPalette::Window).lightness() < 128;
    // Light enough that the darkest ink an emoji face draws in reads on it as a symbol.
    const QColor plain = dark ? QColor(0xe4, 0xe4, 0xe8)
                              : PaletteRules::tinted(around, around.color(QPalette::WindowText), 0.06);
    if (tile == Tile::plain) {
        return plain;
    }
    QPalette under = around;
    under.setColor(QPalette::Window, plain);
    const QColor chosen = PaletteRules::tinted(under, around.color(QPalette::Highlight), 0.3);
    return ColorMath::readableOn(chosen, darkestInk, Theme::symbolContrast);
}

void tiled(QAbstractButton& button, Tile tile) {
    // In colour, not a text face's outline in the button's ink, which on a light tile in a dark look
    // would be light on light.
    if (button.font() != colourFont(button.font())) {
        button.setFont(colourFont(button.font()));
    }
    PaletteRules::rounded(button, tileRadius,
                          [tile](const QPalette& around) { return tileColor(around, tile); });
}

QColor groundFor(const QPalette& around, const QColor& ground) {
    if (ColorMath::contrast(darkestInk, ground) >= Theme::symbolContrast) {
        return ground;
    }
    QPalette dark = around;
    dark.setColor(QPalette::Window, ground);
    return tileColor(dark, Tile::plain);
}

void field(QLineEdit& field) {
    if (field.font() != colourFont(field.font())) {
        field.setFont(colourFont(field.font()));
    }
    // Polished first: the style gives every field its placeholder as it polishes it, which would
    // replace the one that reads on this field's own ground.
    field.ensurePolished();
    const auto base = [](const QPalette& around) { return groundFor(around, around.color(QPalette::Base)); };
    const auto text = [base](const QPalette& around) {
        return ColorMath::readableOn(around.color(QPalette::Text), base(around));
    };
    PaletteRules::role(field, QPalette::Base, base);
    PaletteRules::role(field, QPalette::Text, text);
    PaletteRules::role(field, QPalette::PlaceholderText, [base, text](const QPalette& around) {
        return ColorMath::secondary(text(around), base(around), base(around));
    });
}

bool paintGround(QPainter& painter, const QRectF& box, const QPalette& around, const QColor& ground) {
    const QColor tile = groundFor(around, ground);
    if (tile == ground) {
        return false;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(box, tileRadius, tileRadius);
    painter.restore();
    return true;
}

void onGround(QWidget& widget) {
    PaletteRules::rounded(widget, tileRadius, [](const QPalette& around) {
        const QColor ground = around.color(QPalette::Window);
        const QColor tile = groundFor(around, ground);
        return tile == ground ? QColor(Qt::transparent) : tile;
    });
}

} // namespace velmorin::EmojiPicture
