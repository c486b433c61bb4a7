// A colour a delegate draws through the palette's rules reads on the ground it lands on: a symbol's
// orange or red made for the list's paper, on a skin's selection, is raised to its minimum there, and
// an ink that reads already is drawn as given.
#include "app/appearance/theme.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/colour/palette_rules.hpp"

#include <QWidget>

namespace velmorin {
namespace {

TEST(PaletteInk, AnInkIsRaisedToItsMinimumOnTheGroundItIsDrawnOn) {
    struct Case {
        const char* what;
        QColor ink;
        QColor ground;
        double minimum;
    };
    const std::vector<Case> cases{
        {"an away note's orange on a skin's blue selection", QColor(0x93, 0x4a, 0x00),
         QColor(0x2e, 0x5e, 0xaa), Theme::symbolContrast},
        {"a blocked mark's red on the same selection", QColor(0xc4, 0x1e, 0x3a), QColor(0x2e, 0x5e, 0xaa),
         Theme::symbolContrast},
        {"a waiting envelope's link blue on a dark selection", QColor(0x0a, 0x58, 0xca),
         QColor(0x1c, 0x3a, 0x70), Theme::symbolContrast},
        {"a pale secondary line on light paper", QColor(0xb0, 0xb0, 0xb0), QColor(0xf4, 0xf4, 0xf4),
         Theme::bodyContrast},
    };
    QWidget plain;
    for (const Case& c : cases) {
        EXPECT_LT(ColorMath::contrast(c.ink, c.ground), c.minimum) << c.what << ": the case must start below";
        const QColor drawn = PaletteRules::inkIn(&plain, c.ink, c.ground, c.minimum);
        EXPECT_GE(ColorMath::contrast(drawn, c.ground), c.minimum)
            << c.what << " reads at " << ColorMath::contrast(drawn, c.ground);
    }
    // An ink that reads keeps its colour: the plain light's orange on white.
    const QColor orange(0x93, 0x4a, 0x00);
    EXPECT_EQ(PaletteRules::inkIn(&plain, orange, Qt::white, Theme::symbolContrast), orange);
}

} // namespace
} // namespace velmorin
