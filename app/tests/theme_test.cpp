// The theme's colours, the colorway frame's choices and the header strip's look, for each colorway,
// light and dark, and skin.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/skin_painter.hpp"
#include "app/appearance/theme.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/wrapping_label.hpp"

namespace velmorin {
namespace {

Colorway withScheme(Colorway colorway, std::optional<AppearanceMode> scheme) {
    colorway.scheme = scheme;
    return colorway;
}

std::shared_ptr<const SkinInUse> skinWith(std::map<std::string, SkinSurface> surfaces,
                                          bool titleFont = false) {
    auto skin = std::make_shared<SkinInUse>();
    skin->manifest.id = "retro";
    skin->manifest.surfaces = std::move(surfaces);
    if (titleFont) {
        skin->font = [](SkinFontRole role, double size) -> std::optional<QFont> {
            if (role != SkinFontRole::title) {
                return std::nullopt;
            }
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(static_cast<int>(size) + 5);
            return font;
        };
    }
    return skin;
}

TEST(Theme, DefaultColorwayLeavesCardTintAndPaperToTheDesktop) {
    const Theme theme(Look{.colorway = Colorway::velmorin()});
    EXPECT_EQ(theme.card(), std::nullopt);
    EXPECT_EQ(theme.tint(), std::nullopt);
    EXPECT_EQ(theme.paper(), std::nullopt);
    EXPECT_EQ(theme.logBackground(true), "#1e1e1e");
    EXPECT_EQ(theme.logBackground(false), "#ffffff");
    EXPECT_EQ(theme.gold(), Theme::color(Colorway::velmorin().light.highlight));

    const auto dressing = ColorwayDressing::of(theme);
    EXPECT_EQ(dressing.background, ColorwayDressing::Background::system);
    EXPECT_EQ(dressing.tint, std::nullopt);
}

TEST(Theme, OtherColorwaysGiveTheirPalettesColours) {
    const Colorway ocean = Colorway::ocean();
    const Theme light(Look{.colorway = withScheme(ocean, std::nullopt), .isDark = false});
    const Theme dark(Look{.colorway = withScheme(ocean, std::nullopt), .isDark = true});
    EXPECT_EQ(light.tint(), Theme::color(ocean.light.accent2));
    EXPECT_EQ(dark.paper(), Theme::color(ocean.dark.paper));
    // The palette's card whichever scheme is asked for; the look's light or dark decides.
    EXPECT_EQ(light.logBackground(true), ocean.light.card);
    EXPECT_EQ(dark.logBackground(false), ocean.dark.card);
    // A fixed dark scheme wins over a light look.
    const Theme fixed(Look{.colorway = withScheme(ocean, AppearanceMode::dark), .isDark = false});
    EXPECT_EQ(fixed.stripInk(), Theme::color(ocean.dark.stripInk));
    const QLinearGradient header = light.header(30);
    ASSERT_EQ(header.stops().size(), 2);
    EXPECT_EQ(header.stops()[0].second, Theme::color(ocean.light.accent));
    // The lighter second accent is deepened until the strip's small white text reads on it with room.
    const QColor bottom = header.stops()[1].second;
    EXPECT_LT(bottom.lightness(), Theme::color(ocean.light.accent2).lightness());
    EXPECT_GE(testing::contrast(light.stripInk(), bottom), 5.5);
    EXPECT_NEAR(bottom.hueF(), Theme::color(ocean.light.accent2).hueF(), 0.02);
}

TEST(Theme, MalformedColoursShowTheDesktopAccent) {
    for (const char* text : {"#fffff", "red", "#fff", "#gg0000", "#ff00001", ""}) {
        EXPECT_EQ(Theme::color(text), Theme::accent()) << text;
    }
    EXPECT_EQ(Theme::color("#FF8000"), QColor(255, 128, 0));
}

TEST(Theme, PurpleIsTheHalfwayBlendWhicheverAccentComesFirst) {
    Colorway colorway = Colorway::ocean();
    colorway.light.accent = "#000000";
    colorway.light.accent2 = "#ffffff";
    const QColor forward = Theme(Look{.colorway = colorway}).purple();
    std::swap(colorway.light.accent, colorway.light.accent2);
    const QColor backward = Theme(Look{.colorway = colorway}).purple();
    EXPECT_EQ(forward, backward);
    EXPECT_NEAR(forward.redF(), 0.5, 0.01);
    EXPECT_EQ(Theme::emote(), QColor::fromRgbF(0.55F, 0.2F, 0.7F));
}

// Every fixed colour of the table reads at 4.5:1 on the window, base and button colours of its mode, and
// the helpers hand out the shade made for the palette they are given.
TEST(Theme, FixedInksReadOnTheGroundsOfTheirMode) {
    const QPalette light = AppearanceSync::palette(false, QApplication::style()->standardPalette());
    const QPalette dark = AppearanceSync::palette(true, light);
    ASSERT_FALSE(AppearanceSync::isDark(light));
    ASSERT_TRUE(AppearanceSync::isDark(dark));
    for (const Theme::FixedInk& ink : Theme::fixedInks()) {
        for (const auto& [palette, shade] : {std::pair{&light, ink.onLight}, std::pair{&dark, ink.onDark}}) {
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button}) {
                EXPECT_GE(testing::contrast(shade, palette->color(ground)), 4.5)
                    << ink.name << " " << shade.name().toStdString() << " on "
                    << palette->color(ground).name().toStdString();
            }
        }
    }
    const std::vector<std::pair<QColor (*)(const QPalette&), const char*>> helpers{
        {&Theme::destructive, "red"},
        {&Theme::green, "green"},
        {&Theme::orange, "orange"},
        {&Theme::purple, "purple"},
        {&Theme::yellow, "yellow"}};
    for (const auto& [helper, name] : helpers) {
        const auto row = std::find_if(
            Theme::fixedInks().begin(), Theme::fixedInks().end(),
            [name = name](const Theme::FixedInk& ink) { return std::string_view(ink.name) == name; });
        ASSERT_NE(row, Theme::fixedInks().end()) << name;
        EXPECT_EQ(helper(light), row->onLight) << name;
        EXPECT_EQ(helper(dark), row->onDark) << name;
    }
    // The secondary and placeholder texts read too.
    for (const QPalette* palette : {&light, &dark}) {
        const QColor window = palette->color(QPalette::Window);
        EXPECT_GE(testing::contrast(palette->color(QPalette::PlaceholderText), window), 4.5);
        EXPECT_GE(
            testing::contrast(palette->color(QPalette::PlaceholderText), palette->color(QPalette::Base)),
            4.5);
    }
}

// Every status colour reads as a symbol (3:1) on the window and the lists of its mode, light or dark,
// a connection's light on the footer as a buddy's dot on its row; and a field that can't be used keeps
// its prompt readable, in every colour group.
TEST(Theme, StatusColoursAndEveryGroupsPlaceholderReadInEachMode) {
    const QPalette light = AppearanceSync::palette(false, QApplication::style()->standardPalette());
    const QPalette dark = AppearanceSync::palette(true, light);
    using Presence = Theme::Presence;
    for (const QPalette* palette : {&light, &dark}) {
        const char* mode = palette == &light ? "light" : "dark";
        for (const Presence presence : {Presence::online, Presence::away, Presence::idle, Presence::offline,
                                        Presence::connecting, Presence::failed}) {
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base}) {
                const QColor shade = Theme::presence(presence, *palette, palette->color(ground));
                EXPECT_GE(testing::contrast(shade, palette->color(ground)), Theme::symbolContrast)
                    << mode << " " << static_cast<int>(presence) << ": " << shade.name().toStdString();
            }
        }
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base}) {
                EXPECT_GE(testing::contrast(palette->color(group, QPalette::PlaceholderText),
                                            palette->color(group, ground)),
                          4.5)
                    << mode << ", group " << static_cast<int>(group) << " on " << static_cast<int>(ground);
            }
        }
    }
    // The buddy rows' own green, the one the footer and Find People now share.
    EXPECT_EQ(Theme::presence(Presence::online, light, light.color(QPalette::Window)),
              QColor(0x24, 0x8a, 0x3d));
}

// A skin of tinted solid surfaces, in use while it lives, with its own secondary colour.
class SkinOfSurfaces {
public:
    explicit SkinOfSurfaces(const std::string& muted) {
        auto skin = std::make_shared<SkinInUse>();
        skin->manifest.id = "tinted-" + muted.substr(1);
        std::map<std::string, SkinSurface> surfaces;
        for (const auto& [name, fill] : grounds) {
            surfaces[name] = SkinSurface{.fill = SkinFill{.type = "solid", .color = fill}, .ink = "#2a2016"};
        }
        skin->manifest.surfaces = std::move(surfaces);
        Palette palette = Colorway::velmorin().light;
        palette.muted = muted;
        skin->manifest.colorway = SkinColorway{.light = palette};
        skin->paintSurface = [](QPainter& painter, const QRectF& frame, const SkinSurface& surface) {
            SkinPainter::paintSurface(painter, frame, surface, nullptr);
        };
        LookSource::shared().setLook(Look{.colorway = *skin->manifest.colorway->colorway(), .skin = skin});
    }
    ~SkinOfSurfaces() { LookSource::shared().setLook(before_); }

    static inline const std::vector<std::pair<std::string, std::string>> grounds{
        {"window", "#f1e4c0"}, {"panel", "#efe0b8"}, {"buddyList", "#fbf3dc"}, {"input", "#fffaf0"}};

private:
    Look before_ = LookSource::shared().look();
};

// Secondary text on a skin's surface is the skin's own secondary colour where that reads, else the
// surface's ink faded no further than 4.5:1; an ink already below that is not faded at all.
TEST(Theme, SecondaryTextReadsOnTheSkinsSurfaces) {
    const QColor ink(0x2a, 0x20, 0x16);
    {
        const SkinOfSurfaces readable("#6a5a44");
        for (const auto& [name, fill] : SkinOfSurfaces::grounds) {
            EXPECT_EQ(Theme::secondaryOn(ink, QColor(QString::fromStdString(fill)), 0.55),
                      QColor(0x6a, 0x5a, 0x44))
                << name;
        }
    }
    const SkinOfSurfaces faint("#c8b890");
    for (const auto& [name, fill] : SkinOfSurfaces::grounds) {
        const QColor ground(QString::fromStdString(fill));
        for (const double strength : {0.2, 0.38, 0.55, 0.62}) {
            const QColor secondary = Theme::secondaryOn(ink, ground, strength);
            EXPECT_GE(testing::contrast(secondary, ground), 4.5) << name << " at " << strength;
            EXPECT_LT(testing::contrast(secondary, ground), testing::contrast(ink, ground))
                << name << " is faded";
        }
    }
    const QColor pale(0x99, 0x88, 0x66);
    EXPECT_EQ(ColorMath::faded(pale, QColor(Qt::white), 0.5), pale);
}

// The secondary ink reads at 4.5:1 on the window and on the fields' base whatever they are, stays
// apart from the text where both leave it room, and is the window's own shade where the base is like it.
TEST(ColorMath, TheSecondaryInkReadsOnTheWindowAndTheBase) {
    struct Case {
        const char* look;
        QColor ink, window, base;
    };
    const std::vector<Case> cases{
        {"light", Qt::black, QColor(0xef, 0xef, 0xef), Qt::white},
        {"dark", QColor(0xee, 0xee, 0xf0), QColor(0x2d, 0x2d, 0x30), QColor(0x1e, 0x1e, 0x21)},
        {"High Contrast dark", QColor(0xee, 0xee, 0xf0), Qt::black, Qt::black},
        {"a skin's cream surface, its brown ink", QColor(0x2a, 0x20, 0x16), QColor(0xf4, 0xec, 0xd8),
         Qt::white},
        // Fields far from the window, where the window's secondary shade would not read on them.
        {"grey fields on a white window", Qt::black, Qt::white, QColor(0xb0, 0xb0, 0xb0)},
        {"lighter fields on a black window", QColor(0xee, 0xee, 0xf0), QColor(0x10, 0x10, 0x12),
         QColor(0x4a, 0x4a, 0x50)},
    };
    for (const Case& c : cases) {
        const QColor secondary = ColorMath::secondary(c.ink, c.window, c.base);
        EXPECT_EQ(secondary.alpha(), 255) << c.look;
        EXPECT_GE(testing::contrast(secondary, c.window), 4.5)
            << c.look << ": " << secondary.name().toStdString();
        EXPECT_GE(testing::contrast(secondary, c.base), 4.5)
            << c.look << ": " << secondary.name().toStdString();
        if (testing::contrast(c.ink, c.window) >= 10 && testing::contrast(c.ink, c.base) >= 10) {
            EXPECT_GE(testing::contrast(secondary, c.ink), 1.5) << c.look << " stands apart from the text";
        }
    }
    const QColor window(0xef, 0xef, 0xef);
    EXPECT_EQ(ColorMath::secondary(Qt::black, window, Qt::white),
              ColorMath::mix(window, Qt::black, ColorMath::secondaryStrength(Qt::black, window)));
}

// The fixed inks for status and warnings, made for a white window, read on every tinted surface a skin
// draws under them (the sign-on form's warning on the skin's window).
TEST(Theme, FixedInksReadOnTheSkinsSurfaces) {
    const SkinOfSurfaces skin("#6a5a44");
    const QPalette light = AppearanceSync::palette(false, QApplication::style()->standardPalette());
    for (const auto helper : {&Theme::green, &Theme::orange, &Theme::purple, &Theme::yellow}) {
        const QColor shade = helper(light);
        for (const auto& [name, fill] : SkinOfSurfaces::grounds) {
            EXPECT_GE(testing::contrast(shade, QColor(QString::fromStdString(fill))), 4.5)
                << shade.name().toStdString() << " on " << name;
        }
    }
}

TEST(ColorwayFrame, BackgroundIsTheSkinsWindowSurfaceElsePaper) {
    const Colorway ocean = Colorway::ocean();
    auto dressing = ColorwayDressing::of(Theme(Look{.colorway = ocean, .skin = skinWith({{"panel", {}}})}));
    EXPECT_EQ(dressing.background, ColorwayDressing::Background::paper);
    dressing = ColorwayDressing::of(Theme(Look{.colorway = ocean, .skin = skinWith({{"window", {}}})}));
    EXPECT_EQ(dressing.background, ColorwayDressing::Background::skinSurface);
}

TEST(HeaderStrip, LookFollowsTheSkinsStripSurface) {
    const Colorway ocean = Colorway::ocean();
    const struct {
        const char* what;
        std::shared_ptr<const SkinInUse> skin;
        bool plain;
        QColor ink;
    } cases[] = {
        {"no skin", nullptr, true, Theme::color(ocean.light.stripInk)},
        {"skin without a strip", skinWith({{"window", {}}}), true, Theme::color(ocean.light.stripInk)},
        {"strip without ink", skinWith({{"strip", {}}}), false, Theme::color(ocean.light.stripInk)},
        {"strip with a malformed ink", skinWith({{"strip", {.ink = "white"}}}), false,
         Theme::color(ocean.light.stripInk)},
        {"strip with ink", skinWith({{"strip", {.ink = "#102030"}}}), false, QColor(0x10, 0x20, 0x30)},
    };
    for (const auto& c : cases) {
        const StripLook look = StripLook::of(Theme(Look{.colorway = ocean, .skin = c.skin}));
        EXPECT_EQ(look.plain, c.plain) << c.what;
        EXPECT_EQ(look.shadow, c.plain) << c.what;
        EXPECT_EQ(look.ink, c.ink) << c.what;
    }
    // A skin without a strip still gives the title its font.
    const StripLook look = StripLook::of(Theme(Look{.colorway = ocean, .skin = skinWith({}, true)}));
    EXPECT_TRUE(look.plain);
    EXPECT_EQ(look.titleFont.family(), "DejaVu Serif");
    EXPECT_EQ(look.titleFont.pixelSize(), 18);
}

TEST(HeaderStrip, AnEmptySubtitleKeepsItsLineAndAnAbsentOneDoesNot) {
    HeaderStrip withEmpty("Velmorin", QString());
    HeaderStrip without("Velmorin", std::nullopt);
    withEmpty.show();
    without.show();
    EXPECT_TRUE(withEmpty.findChild<QWidget*>("headerStripSubtitle")->isVisible());
    EXPECT_FALSE(without.findChild<QWidget*>("headerStripSubtitle")->isVisible());
    EXPECT_GT(withEmpty.sizeHint().height(), without.sizeHint().height());
}

// A long, a turned and a C1 name before the app's "  #1006": the strip cuts the name once, as far as
// its two lines need at the width it has, and the number after it always shows, at any width.
TEST(HeaderStrip, CutsANameOnceAndAlwaysShowsTheAppsWordsAfterIt) {
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* what;
        std::string name;
        bool cut;
    } cases[] = {
        {"long, turned and C1", "Al\u202ean" + std::string(10'000, 'N') + "\u009cEND", true},
        {"long sentence",
         "Al " +
             [] {
                 std::string words;
                 for (int i = 0; i < 2'000; ++i) {
                     words += "word ";
                 }
                 return words;
             }(),
         true},
        {"turned", "Al\u202ean", false},
        {"C1", "Grace\u009c is hidden", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderStrip strip(QString(), std::nullopt);
        strip.setTitle(Sentence::outside(c.name) + "  #1006");
        auto* label = strip.findChild<WrappingLabel*>("headerStripTitle");
        int shownBefore = 0;
        for (const int width : {300, 600}) {
            strip.resize(width, strip.sizeHint().height());
            strip.show();
            QCoreApplication::processEvents();
            const QString shown = label->text();
            EXPECT_TRUE(shown.endsWith(QStringLiteral("  #1006"))) << shown.toStdString();
            EXPECT_TRUE(label->showsWhole(shown)) << "cut a second time at " << width;
            EXPECT_LE(label->minimumSizeHint().width(), width) << "widens its window";
            EXPECT_EQ(shown.count(ellipsis), c.cut ? 1 : 0) << shown.toStdString();
            if (c.cut) {
                EXPECT_TRUE(shown.startsWith(QStringLiteral("Al"))) << shown.toStdString();
                EXPECT_GT(shown.size(), shownBefore) << "a wider strip shows more of the name";
            } else {
                EXPECT_EQ(shown,
                          OutsideText::line(QString::fromStdString(c.name)) + QStringLiteral("  #1006"));
            }
            shownBefore = static_cast<int>(shown.size());
        }
    }
}

} // namespace
} // namespace velmorin
