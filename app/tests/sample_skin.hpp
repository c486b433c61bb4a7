#pragma once
// A sample skin read from disk: every kind of fill and border on some surface, a marker, status icons
// drawn by Qt and fonts from the system's font packages. The skinned windows' tests load it as it is;
// the scene checks install it zipped, as a member's package.
#include "protocol/packages/skins/skin_manifest.hpp"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace velmorin::testing::sampleskin {

inline const QColor buddyListFill(0xf4, 0xec, 0xd8);
inline const QColor selectionFill(0x2e, 0x5e, 0xaa);
inline const QColor onlineIcon(0x10, 0xa0, 0x40);
// Text shadows no drawing of the app uses, so that any pixel of one was that shadow: the buddy list's
// and the panel's, and the selection's.
inline const char* const shadowColour = "#ff00ff";
inline const char* const selectionShadowColour = "#00ffff";

inline void savePicture(const QString& file, const QImage& image) {
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(image.save(file, "PNG")) << file.toStdString();
}

inline QImage dot(int side, const QColor& colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - side / 2.0;
            const double dy = y + 0.5 - side / 2.0;
            if (dx * dx + dy * dy <= side * side / 4.0) {
                image.setPixelColor(x, y, colour);
            }
        }
    }
    return image;
}

// A star-ish marker: a diamond with a darker outline.
inline QImage diamond(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int d = std::abs(x - side / 2) + std::abs(y - side / 2);
            if (d < side / 2 - 1) {
                image.setPixelColor(x, y, QColor(0xff, 0xc4, 0x00));
            } else if (d <= side / 2) {
                image.setPixelColor(x, y, QColor(0x8a, 0x55, 0x00));
            }
        }
    }
    return image;
}

inline QImage paper(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(0xff, 0xfd, 0xf6));
    for (int i = 0; i < side; i += 4) {
        image.setPixelColor(i, i, QColor(0xf2, 0xea, 0xd6));
    }
    return image;
}

// A raised frame for nine-slicing: light top-left, dark bottom-right, a pale middle.
inline QImage frame() {
    QImage image(9, 9, QImage::Format_ARGB32);
    image.fill(QColor(0xe8, 0xe0, 0xcc));
    for (int i = 0; i < 9; ++i) {
        for (int edge = 0; edge < 2; ++edge) {
            image.setPixelColor(i, edge, QColor(0xff, 0xff, 0xff));
            image.setPixelColor(edge, i, QColor(0xff, 0xff, 0xff));
            image.setPixelColor(i, 8 - edge, QColor(0x7a, 0x6a, 0x4a));
            image.setPixelColor(8 - edge, i, QColor(0x7a, 0x6a, 0x4a));
        }
    }
    return image;
}

// Writes the skin's pictures and fonts under `root` and gives its manifest.
inline SkinManifest write(const QString& root) {
    savePicture(root + "/images/marker.png", diamond(16));
    savePicture(root + "/images/online.png", dot(10, onlineIcon));
    savePicture(root + "/images/away.png", dot(10, QColor(0xe0, 0x90, 0x10)));
    savePicture(root + "/images/offline.png", dot(10, QColor(0x90, 0x90, 0x90)));
    savePicture(root + "/images/paper.png", paper(16));
    savePicture(root + "/images/frame.png", frame());
    QDir().mkpath(root + "/fonts");
    QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), root + "/fonts/ui.ttf");
    QFile::copy(QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"),
                root + "/fonts/title.otf");

    SkinManifest manifest;
    manifest.id = "sample";
    manifest.name = "Sample";
    manifest.fonts = SkinFonts{.ui = SkinFont{"fonts/ui.ttf", 12}, .title = SkinFont{"fonts/title.otf", 15}};
    manifest.marker = SkinMarker{"images/marker.png", "bob"};
    manifest.statusIcons = SkinStatusIcons{
        .online = "images/online.png", .away = "images/away.png", .offline = "images/offline.png"};
    manifest.surfaces = std::map<std::string, SkinSurface>{
        {"window",
         {.fill = SkinFill{.type = "corners",
                           .topLeft = "#fbf3df",
                           .topRight = "#efe4c8",
                           .bottomLeft = "#e9dcc0",
                           .bottomRight = "#d9c9a6"},
          .ink = "#3a2c10"}},
        {"strip",
         {.fill = SkinFill{.type = "linear",
                           .angle = 90,
                           .colors = std::vector<std::string>{"#7a1f3d", "#2e5eaa"}},
          .border = SkinBorder{.type = "bevel",
                               .layers = std::vector<SkinBevelLayer>{{"#d88aa5", 1}, {"#3a0c1c", 1}}},
          .ink = "#ffffff",
          .textShadow = SkinShadow{.color = "#000000", .x = 1, .y = 1, .blur = 2}}},
        {"panel",
         {.fill = SkinFill{.type = "image", .image = "images/paper.png", .mode = "tile"},
          .border = SkinBorder{.type = "image", .image = "images/frame.png", .slice = SkinInsets{3, 3, 3, 3}},
          .radius = 6,
          .ink = "#3a2c10",
          .textShadow = SkinShadow{.color = shadowColour, .x = 1, .y = 1}}},
        {"buddyList",
         {.fill = SkinFill{.type = "solid", .color = "#f4ecd8"},
          .border = SkinBorder{.type = "line", .color = "#b8a27a"},
          .ink = "#3a2c10",
          .textShadow = SkinShadow{.color = shadowColour, .x = 1, .y = 1}}},
        {"selection",
         {.fill = SkinFill{.type = "solid", .color = "#2e5eaa"},
          .border = SkinBorder{.type = "line", .color = "#173064"},
          .radius = 5,
          .ink = "#ffffff",
          .textShadow = SkinShadow{.color = selectionShadowColour, .x = 1, .y = 1}}},
    };
    return manifest;
}

} // namespace velmorin::testing::sampleskin
