// The project's symbols as pictures, each drawn once for its size, colour and scale, in the ink of the
// surface under them; and the links of rich text in their label's own link colour.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/theme.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/widgets/colour/rich_text_ink.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/plain_by_default.hpp"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace velmorin {
namespace {

// A toolbar made again asks for the same symbols again: it gets the drawing already made (the same
// picture, not a copy drawn anew), and another colour or scale gets a drawing of its own.
TEST(Symbols, EachDrawingIsMadeOnceForItsSizeColourAndScale) {
    const QPixmap first = Symbols::pixmap("xmark", 16, QColor(10, 20, 30), 1.0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(Symbols::pixmap("xmark", 16, QColor(10, 20, 30), 1.0).cacheKey(), first.cacheKey());

    struct Other {
        const char* what;
        int size;
        QColor color;
        double scale;
    };
    for (const Other& other : {Other{"another colour", 16, QColor(200, 20, 30), 1.0},
                               Other{"another size", 20, QColor(10, 20, 30), 1.0},
                               Other{"another scale", 16, QColor(10, 20, 30), 2.0}}) {
        const QPixmap drawn = Symbols::pixmap("xmark", other.size, other.color, other.scale);
        EXPECT_NE(drawn.cacheKey(), first.cacheKey()) << other.what;
        EXPECT_EQ(drawn.width(), static_cast<int>(other.size * other.scale)) << other.what;
        EXPECT_EQ(drawn.devicePixelRatio(), other.scale) << other.what;
    }
    // The other colour is in the drawing itself, not only in its name.
    const QImage red = Symbols::pixmap("xmark", 16, QColor(200, 20, 30), 1.0).toImage();
    const QImage dark = first.toImage();
    bool differs = false;
    for (int y = 0; y < red.height() && !differs; ++y) {
        for (int x = 0; x < red.width() && !differs; ++x) {
            differs = qAlpha(dark.pixel(x, y)) > 0 &&
                      QColor(red.pixel(x, y)).red() != QColor(dark.pixel(x, y)).red();
        }
    }
    EXPECT_TRUE(differs);
}

// A symbol asked in a fixed colour (white, for a header strip's purple) is drawn as asked while its flat
// button shows the strip; held down or with its menu open, the button draws its own face under it, and
// the symbol takes that face's text there rather than vanishing on it.
TEST(Symbols, AFixedColourGivesWayToTheFaceItsButtonDrawsUnderIt) {
    for (const bool dark : {false, true}) {
        QApplication::setPalette(AppearanceSync::palette(dark, QApplication::style()->standardPalette()));
        QWidget strip;
        strip.resize(60, 40);
        QPalette purple = strip.palette();
        purple.setColor(QPalette::Window, QColor(0x5b, 0x2a, 0x86));
        strip.setPalette(purple);
        strip.setAutoFillBackground(true);
        auto* button = new QToolButton(&strip);
        button->setAutoRaise(true);
        button->setIcon(Symbols::icon("info.circle", Qt::white));
        button->setIconSize(QSize(20, 20));
        button->setGeometry(15, 5, 30, 30);
        const QRect symbol(QPoint(20, 10), QSize(20, 20));
        for (const bool held : {false, true}) {
            button->setDown(held);
            const QImage picture = testing::drawn(strip, 1);
            const auto below =
                testing::shortfall(picture, {"the symbol", button, symbol, Theme::symbolContrast}, 1);
            EXPECT_FALSE(below.has_value())
                << (dark ? "dark" : "light") << (held ? ", held down: " : ", flat: ")
                << qPrintable(below->ink.name()) << " on " << qPrintable(below->ground.name());
            if (!held) {
                EXPECT_EQ(testing::readBox(picture, symbol).ink.name(), QStringLiteral("#ffffff"))
                    << "flat, as asked";
            }
        }
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// A rich-text label's links are drawn in the label's own link colour (a skin's surface's), not in the
// application's, which a dark desktop makes a light blue; a text given later is too.
TEST(RichTextInk, ALabelsLinksTakeItsOwnLinkColour) {
    QApplication::setPalette(AppearanceSync::palette(true, QApplication::style()->standardPalette()));
    QWidget surface;
    surface.resize(200, 40);
    QPalette cream = surface.palette();
    cream.setColor(QPalette::Window, QColor(0xf4, 0xec, 0xd8));
    cream.setColor(QPalette::Link, QColor(0x1a, 0x4f, 0x9c));
    surface.setPalette(cream);
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">Forgot your password?</a>"), &surface);
    link->setGeometry(0, 0, 200, 40);
    PlainByDefault::allowRichText(*link);
    RichTextInk::follow(*link);
    for (const QString& text : {link->text(), QStringLiteral("<a href=\"#\">Get a Screen Name</a>")}) {
        link->setText(text);
        testing::drawn(surface, 1);
        const testing::Reading reading = testing::readBox(testing::drawn(surface, 1), link->rect());
        EXPECT_GE(reading.ratio, 4.5) << qPrintable(text) << ": " << qPrintable(reading.ink.name());
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace
} // namespace velmorin
