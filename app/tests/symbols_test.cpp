// The project's symbols as pictures: each drawn once for its size, colour and scale.
#include "app/tests/app_test_support.hpp"
#include "app/widgets/symbols.hpp"

#include <QColor>
#include <QImage>
#include <QPixmap>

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
            differs = qAlpha(dark.pixel(x, y)) > 0 && QColor(red.pixel(x, y)).red() != QColor(dark.pixel(x, y)).red();
        }
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace velmorin
