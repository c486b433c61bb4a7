/*
 * Turns a text role into a font by looking up its pixel size and weight in a fixed table and
 * applying them to the application's font, while fingerprints take the system's fixed-pitch font
 * instead.
 */
#include "app/widgets/text_styles.hpp"

#include <QApplication>
#include <QFontDatabase>

#include <array>

namespace velmorin {
namespace {

struct StyleRow {
    TextRole style;
    int pixelSize;
    QFont::Weight weight;
};

constexpr std::array styles{
    StyleRow{TextRole::body, 13, QFont::Normal},       StyleRow{TextRole::callout, 12, QFont::Normal},
    StyleRow{TextRole::headline, 13, QFont::Bold},     StyleRow{TextRole::caption, 11, QFont::Normal},
    StyleRow{TextRole::caption2, 10, QFont::Normal},   StyleRow{TextRole::avatar, 64, QFont::Normal},
    StyleRow{TextRole::stripTitle, 13, QFont::Black},  StyleRow{TextRole::stripSubtitle, 10, QFont::Normal},
    StyleRow{TextRole::fingerprint, 11, QFont::Normal},
};

} // namespace

QFont TextStyles::font(TextRole style) {
    if (style == TextRole::fingerprint) {
        return monospaced(11);
    }
    // This is a copy taken at each call, so family and slant follow the application's current
    // font; a role without a row gets it unchanged.
    QFont font = QApplication::font();
    for (const StyleRow& row : styles) {
        if (row.style == style) {
            font.setPixelSize(row.pixelSize);
            font.setWeight(row.weight);
        }
    }
    return font;
}

QFont TextStyles::monospaced(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Replaces whatever size the system font came with.
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace velmorin
