// How widgets dress in the skin in use: a surface's ink on text and controls, ink off keeping the
// palette's own text colour, no fallback from one surface to another, and everything undone when the
// skin goes.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/skin_painter.hpp"
#include "app/appearance/theme.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/contrast_support.hpp"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstddef>
#include <memory>
#include <new>

namespace velmorin {
namespace {

std::shared_ptr<const SkinInUse> skinWith(std::map<std::string, SkinSurface> surfaces) {
    auto skin = std::make_shared<SkinInUse>();
    skin->manifest.id = "dress";
    skin->manifest.surfaces = std::move(surfaces);
    skin->paintSurface = [](QPainter& painter, const QRectF& frame, const SkinSurface& surface) {
        SkinPainter::paintSurface(painter, frame, surface, {});
    };
    return skin;
}

class SkinDressingTest : public ::testing::Test {
protected:
    void TearDown() override { LookSource::shared().setLook(before); }
    static void use(std::shared_ptr<const SkinInUse> skin) {
        LookSource::shared().setLook(Look{.skin = std::move(skin)});
    }

    Look before = LookSource::shared().look();
};

const QColor ink(0x12, 0x34, 0x56);

TEST_F(SkinDressingTest, InksComeOnlyFromTheSurfaceAskedFor) {
    EXPECT_EQ(skinInk(SkinSurfaceKind::window), std::nullopt);
    use(skinWith({{"button", {.ink = "#123456"}}, {"panel", {.ink = "blue"}}}));
    EXPECT_EQ(skinInk(SkinSurfaceKind::button), ink);
    // A missing hover look never borrows the button's; an ink that does not read is no ink.
    EXPECT_EQ(skinInk(SkinSurfaceKind::buttonHover), std::nullopt);
    EXPECT_EQ(skinInk(SkinSurfaceKind::panel), std::nullopt);
}

TEST_F(SkinDressingTest, ControlInkFollowsTheLookAndLeavesNoTraceWithoutIt) {
    QWidget widget;
    QLabel label(QStringLiteral("text"), &widget);
    const QColor plainText = widget.palette().color(QPalette::WindowText);
    const QColor plainAccent = widget.palette().color(QPalette::Highlight);
    SkinDressing::controlInk(widget, SkinSurfaceKind::window);
    EXPECT_EQ(widget.palette().color(QPalette::WindowText), plainText);

    use(skinWith({{"window", {.ink = "#123456"}}}));
    EXPECT_EQ(widget.palette().color(QPalette::ButtonText), ink);
    EXPECT_EQ(widget.palette().color(QPalette::Highlight), ink);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), ink);

    use(skinWith({{"strip", {.ink = "#123456"}}}));
    EXPECT_EQ(widget.palette().color(QPalette::WindowText), plainText);
    EXPECT_EQ(widget.palette().color(QPalette::Highlight), plainAccent);
}

TEST_F(SkinDressingTest, ASurfaceBehindPaintsItsFillAndInksOnlyWhenAsked) {
    QWidget on;
    QWidget off;
    for (QWidget* widget : {&on, &off}) {
        widget->resize(40, 20);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Text, Qt::red); // set further out, and replaced under the surface
        widget->setPalette(palette);
    }
    SkinDressing::surfaceBehind(on, on, SkinSurfaceKind::panel, SurfaceInk::on);
    SkinDressing::surfaceBehind(off, off, SkinSurfaceKind::panel, SurfaceInk::off);
    use(skinWith({{"panel", {.fill = SkinFill{.type = "solid", .color = "#00ff00"}, .ink = "#123456"}}}));
    EXPECT_EQ(on.palette().color(QPalette::Text), ink);
    EXPECT_EQ(off.palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    QImage image(on.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    on.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 255, 0));

    // The skin gone: the palettes are as they were.
    use(nullptr);
    EXPECT_EQ(on.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(off.palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_F(SkinDressingTest, MenuSymbolsAndTextShadows) {
    const auto inkedPixels = [](const QIcon& icon, const QColor& colour) {
        const QImage image = icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == colour.rgb()
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    const QColor plain(0x80, 0x10, 0x10);
    // Without an ink the plain symbol in the plain colour.
    use(skinWith({{"window", {}}}));
    EXPECT_GT(
        inkedPixels(SkinDressing::menuSymbol("person.badge.plus", SkinSurfaceKind::window, plain), plain), 4);
    use(skinWith({{"window", {.ink = "#123456"}}}));
    EXPECT_GT(inkedPixels(SkinDressing::menuSymbol("square.grid.2x2", SkinSurfaceKind::window, plain), ink),
              4);
    EXPECT_EQ(inkedPixels(SkinDressing::menuSymbol("square.grid.2x2", SkinSurfaceKind::window, plain), plain),
              0);

    QLabel label(QStringLiteral("Title"));
    use(skinWith({{"strip", {.textShadow = SkinShadow{.color = "#000000", .x = 1, .y = 2, .blur = 4}}}}));
    SkinDressing::textShadow(label, SkinSurfaceKind::strip);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(label.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->blurRadius(), 2);
    EXPECT_EQ(shadow->offset(), QPointF(1, 2));
    use(skinWith({{"strip", {}}}));
    SkinDressing::textShadow(label, SkinSurfaceKind::strip);
    EXPECT_EQ(label.graphicsEffect(), nullptr);
}

// A skin's light surface in a dark desktop: secondary words on the surface take the skin's dark ink,
// faded, and a field's placeholder, on the desktop's dark base, still reads there; in light, and
// without a skin, a field keeps the placeholder around it.
TEST_F(SkinDressingTest, AFieldsPlaceholderReadsOnItsBaseUnderASkinInADarkDesktop) {
    const QPalette before = QApplication::palette();
    const auto placeholderReading = [] {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Name or interest"));
        column->addWidget(field);
        SkinDressing::textInk(window, SkinSurfaceKind::window);
        window.show();
        QCoreApplication::processEvents();
        QImage picture(field->size(), QImage::Format_ARGB32);
        field->render(&picture);
        const testing::Reading reading = testing::readBox(picture, field->rect().adjusted(3, 3, -3, -3));
        return std::pair(reading.ratio, field->palette().color(QPalette::PlaceholderText));
    };
    const auto skin =
        skinWith({{"window", {.fill = SkinFill{.type = "solid", .color = "#f4ecd8"}, .ink = "#3a2c10"}}});
    for (const bool dark : {false, true}) {
        QApplication::setPalette(AppearanceSync::palette(dark, QApplication::style()->standardPalette()));
        use(nullptr);
        EXPECT_EQ(placeholderReading().second, QApplication::palette().color(QPalette::PlaceholderText))
            << dark;
        use(skin);
        EXPECT_GE(placeholderReading().first, 4.5) << (dark ? "dark" : "light");
    }
    QApplication::setPalette(before);
}

// A link is drawn straight on the skin's surface: it reads there whether the skin gives the accent or
// not, on a light desktop and on a dark one (whose own link is a light blue), and is the desktop's own
// again when the skin goes.
TEST_F(SkinDressingTest, ALinkReadsOnTheSkinsSurfaceWithOrWithoutItsAccentInEitherDesktop) {
    const QPalette before = QApplication::palette();
    const QColor cream(0xf4, 0xec, 0xd8);
    const auto skin =
        skinWith({{"window", {.fill = SkinFill{.type = "solid", .color = "#f4ecd8"}, .ink = "#3a2c10"}}});
    using Dressing = void (*)(QWidget&, SkinSurfaceKind);
    for (const auto& [how, dress] :
         {std::pair<const char*, Dressing>{"text ink", &SkinDressing::textInk},
          std::pair<const char*, Dressing>{"control ink", &SkinDressing::controlInk}}) {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(AppearanceSync::palette(dark, QApplication::style()->standardPalette()));
            use(nullptr);
            QWidget window;
            auto* link = new QLabel(QStringLiteral("<a href=\"#\">Forgot your password?</a>"), &window);
            dress(window, SkinSurfaceKind::window);
            use(skin);
            const QColor shown = link->palette().color(QPalette::Link);
            EXPECT_GE(ColorMath::contrast(shown, cream), 4.5)
                << how << (dark ? ", dark: " : ", light: ") << qPrintable(shown.name());
            use(nullptr);
            EXPECT_EQ(link->palette().color(QPalette::Link), QApplication::palette().color(QPalette::Link))
                << how << dark;
        }
    }
    QApplication::setPalette(before);
}

// The fields, lists and buttons on a skin's surface are as light or dark as the surface, whatever the
// desktop's look, and their text reads on them; without a skin they are the desktop's own.
TEST_F(SkinDressingTest, FieldsListsAndButtonsOnASkinFollowTheSkinNotTheDesktop) {
    const QPalette before = QApplication::palette();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* list = new QListWidget;
    auto* button = new QPushButton(QStringLiteral("Sign On"));
    column->addWidget(field);
    column->addWidget(list);
    column->addWidget(button);
    SkinDressing::textInk(window, SkinSurfaceKind::window);
    const auto light =
        skinWith({{"window", {.fill = SkinFill{.type = "solid", .color = "#f4ecd8"}, .ink = "#3a2c10"}}});
    const auto dark =
        skinWith({{"window", {.fill = SkinFill{.type = "solid", .color = "#202830"}, .ink = "#e0e8f0"}}});
    for (const bool darkDesktop : {false, true}) {
        QApplication::setPalette(
            AppearanceSync::palette(darkDesktop, QApplication::style()->standardPalette()));
        for (const auto& [skin, darkSkin] : {std::pair{light, false}, std::pair{dark, true}}) {
            use(skin);
            QCoreApplication::processEvents();
            SCOPED_TRACE(std::string(darkDesktop ? "dark" : "light") + " desktop, " +
                         (darkSkin ? "dark" : "light") + " skin");
            for (const auto& [part, face, text] :
                 {std::tuple{static_cast<QWidget*>(field), QPalette::Base, QPalette::Text},
                  std::tuple{static_cast<QWidget*>(list), QPalette::Base, QPalette::Text},
                  std::tuple{static_cast<QWidget*>(button), QPalette::Button, QPalette::ButtonText}}) {
                const QPalette& shown = part->palette();
                EXPECT_EQ(shown.color(face).lightness() < 128, darkSkin) << part->metaObject()->className();
                EXPECT_GE(testing::contrast(shown.color(text), shown.color(face)), 4.5)
                    << part->metaObject()->className();
            }
        }
        use(nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        EXPECT_EQ(button->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    }
    QApplication::setPalette(before);
}

// Every skin made here is made in the same bytes, as a skin worn after a closed window's skin went
// can be: what was worked out for the skin that went must not pass for the one made in its place.
alignas(SkinInUse) std::byte oneSkinsPlace[sizeof(SkinInUse)];

TEST_F(SkinDressingTest, ASkinGoneLeavesNothingToTheSkinMadeInItsPlace) {
    const auto made = [](const char* fill) {
        std::shared_ptr<SkinInUse> skin(new (oneSkinsPlace) SkinInUse,
                                        [](SkinInUse* gone) { gone->~SkinInUse(); });
        skin->manifest.surfaces = {
            {"window", {.fill = SkinFill{.type = "solid", .color = fill}, .ink = "#808080"}}};
        skin->paintSurface = [](QPainter& painter, const QRectF& frame, const SkinSurface& surface) {
            SkinPainter::paintSurface(painter, frame, surface, {});
        };
        return skin;
    };
    QWidget window;
    auto* field = new QLineEdit(&window);
    SkinDressing::textInk(window, SkinSurfaceKind::window);
    const void* place = nullptr;
    for (const auto& [fill, dark] :
         {std::pair{"#f4ecd8", false}, std::pair{"#202830", true}, std::pair{"#fafafa", false}}) {
        SCOPED_TRACE(fill);
        use(nullptr);
        auto skin = made(fill);
        ASSERT_TRUE(place == nullptr || place == skin.get());
        place = skin.get();
        use(std::move(skin));
        EXPECT_EQ(skinGround(SkinSurfaceKind::window), QColor(fill));
        EXPECT_EQ(field->palette().color(QPalette::Base).lightness() < 128, dark);
    }
    use(nullptr);
}

TEST_F(SkinDressingTest, ABackdropIsTheFillAloneEdgeToEdge) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const SkinSurface& surface) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SkinPainter::paintBackdrop(painter, QRectF(0, 0, 20, 20), surface, {});
    };
    paint({.fill = SkinFill{.type = "solid", .color = "#00ff00"},
           .border = SkinBorder{.type = "line", .color = "#ff0000", .width = 3},
           .radius = 8});
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(1, 10), QColor(0, 255, 0));
    paint({.border = SkinBorder{.type = "line", .color = "#ff0000", .width = 3}});
    EXPECT_EQ(image.pixelColor(1, 10).alpha(), 0);
}

} // namespace
} // namespace velmorin
