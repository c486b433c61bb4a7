/*
 * Turns a look's palette texts and the desktop's QPalette into the colours the windows draw with,
 * moving shades until they reach the contrast asked for. The instance methods read the look a
 * Theme was built with and pass its texts through color(). The static status colours instead take
 * a QPalette, choose between a light and a dark shade in onWindow(), and fit that to the skin's
 * surfaces. Only constant tables outlive a call, so colours have to be asked for again after a
 * change of look.
 */
#include "app/appearance/theme.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "protocol/records/text/readable_color.hpp"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace velmorin {

// The Theme keeps its own copy of the look, so one held across a change of look goes on giving the
// old colours.
Theme Theme::current() {
    return Theme(LookSource::shared().look());
}

const Palette& Theme::palette() const {
    return look_.colorway.palette(look_.isDark);
}

QColor Theme::accent() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

const std::vector<Theme::FixedInk>& Theme::fixedInks() {
    static const std::vector<FixedInk> table{
        {"red", QColor(0xd7, 0x00, 0x15), QColor(0xff, 0xb3, 0xb3)},
        {"green", QColor(0x1a, 0x6b, 0x2e), QColor(0x4c, 0xd9, 0x64)},
        {"orange", QColor(0xa3, 0x52, 0x00), QColor(0xff, 0xa6, 0x2b)},
        {"purple", QColor(0x8e, 0x44, 0xad), QColor(0xcc, 0x99, 0xee)},
        {"yellow", QColor(0x85, 0x66, 0x00), QColor(0xe0, 0xb0, 0x00)},
    };
    return table;
}

namespace {

const Theme::FixedInk& fixedInk(std::string_view name) {
    for (const Theme::FixedInk& ink : Theme::fixedInks()) {
        if (ink.name == name) {
            return ink;
        }
    }
    // A name without a row gets the first one, red, so the order of the table matters. The
    // reference stays good because the table is a static that is never changed.
    return Theme::fixedInks().front();
}

} // namespace

QColor Theme::destructive(const QPalette& palette) {
    const FixedInk& red = fixedInk("red");
    // The button's face decides here, not the window, as a style may give the two different
    // lightness. Lightness runs from 0 to 255, so 128 is the middle.
    return palette.color(QPalette::Button).lightness() < 128 ? red.onDark : red.onLight;
}

QColor Theme::onWindow(const QPalette& palette, const QColor& onLight, const QColor& onDark) {
    const QColor window = palette.color(QPalette::Window);
    const bool dark = window.lightness() < 128;
    QColor shade = dark ? onDark : onLight;
    // A skin draws its own surfaces under the text, a sign-on form's window or a buddy list's paper, and
    // those are what it must read on: every one of them on the window's side, light or dark.
    for (const SkinSurfaceKind surface : {SkinSurfaceKind::window, SkinSurfaceKind::panel,
                                          SkinSurfaceKind::buddyList, SkinSurfaceKind::input}) {
        // A ground on the other side of 128 from the window is passed over: fitting the shade to
        // it would pull it away from what the window needs.
        if (const auto ground = skinGround(surface); ground && (ground->lightness() < 128) == dark) {
            // Each pass starts from the shade the last one left, so the moves add up and the
            // surface named last in the list has the final say.
            shade = ColorMath::readableOn(shade, *ground);
        }
    }
    return shade;
}

double Theme::contrastFor(const QFont& font) {
    // QFontInfo gives the size of the face really used. QFont::pixelSize() would be -1 for a font
    // set in points.
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (font.weight() >= QFont::Bold && pixels >= 19) ? symbolContrast : bodyContrast;
}

double Theme::drawnContrastFor(const QFont& font) {
    const double needed = contrastFor(font);
    const int pixels = QFontInfo(font).pixelSize();
    if (pixels < 12) {
        // Scales the need instead of replacing it. No font this small counts as large, so at 11 px
        // it is 4.5 * 1.5 = 6.75, and at 12 px, below, 4.5 * 1.3 = 5.85.
        return needed * (smallFaceContrast / bodyContrast);
    }
    return pixels < 13 ? needed * (smallTextContrast / bodyContrast) : needed;
}

Theme::Selection Theme::selection(const QColor& tint, const QColor& ground, const QColor& text) {
    // Contrast is the same both ways round, so the highlight is fitted to the text by treating the
    // text as its ground.
    const QColor onText = ColorMath::readableOn(tint, text, smallTextContrast);
    if (ColorMath::contrast(onText, ground) >= symbolContrast) {
        return {onText, text};
    }
    // Moving the highlight off the list's ground may bring it nearer the text, so the text is
    // measured again before this pair is accepted.
    const QColor apart = ColorMath::readableOn(onText, ground, symbolContrast);
    if (ColorMath::contrast(text, apart) >= smallTextContrast) {
        return {apart, text};
    }
    const QColor other = ColorMath::extremeFor(text);
    // Starts again from the plain tint, since `onText` was already moved to suit the text colour
    // now given up.
    const QColor flipped = ColorMath::readableOn(tint, other, smallTextContrast);
    return {ColorMath::readableOn(flipped, ground, symbolContrast), other};
}

QColor Theme::secondaryOn(const QColor& ink, const QColor& ground, double strength, double minimum) {
    const Look& look = LookSource::shared().look();
    if (look.skin && look.skin->manifest.colorway) {
        if (const auto colours = look.skin->manifest.colorway->colorway()) {
            const std::string& muted = colours->palette(look.isDark).muted;
            // The text is checked before color() sees it: color() turns an unreadable text into
            // the desktop's accent, which could then pass for the skin's muted colour.
            if (ReadableColor::components(muted) && ColorMath::contrast(color(muted), ground) >= minimum) {
                return color(muted);
            }
        }
    }
    // Reached without a skin, without a colorway in it, or when its muted colour is unreadable or
    // too faint on this ground.
    return ColorMath::faded(ink, ground, strength, minimum);
}

namespace {

// Small text on a coloured ground loses about a sixth of its contrast to the smoothing of its strokes;
// the header's shades keep the strip's ink that much above 4.5:1.
constexpr double headerContrast = 5.6;

// A shade of the header's gradient, deepened (away from the ink) until the ink reads on it.
QColor headerShade(const QColor& shade, const QColor& ink) {
    if (ColorMath::contrast(ink, shade) >= headerContrast) {
        return shade;
    }
    const QColor away = ColorMath::extremeFor(ink);
    // Moves in steps of a twentieth and stops at the first that is enough, so the header stays as
    // near the palette's colour as it can.
    for (int step = 1; step <= 20; ++step) {
        const QColor moved = ColorMath::mix(shade, away, step / 20.0);
        if (ColorMath::contrast(ink, moved) >= headerContrast) {
            return moved;
        }
    }
    // Step 20 is already `away` itself, so this is reached when even that stays under 5.6:1, as
    // can happen with an ink of middling lightness.
    return away;
}

} // namespace

QColor Theme::headerTop() const {
    return headerShade(color(palette().accent), stripInk());
}
// Each end is deepened on its own, so the two can move by different amounts, or one of them not at
// all.
QColor Theme::headerBottom() const {
    return headerShade(color(palette().accent2), stripInk());
}

QColor Theme::headerInk(double height, double from, double to, double minimum) const {
    const QColor top = headerTop();
    const QColor bottom = headerBottom();
    std::vector<QColor> under;
    constexpr int samples = 8;
    for (int i = 0; i <= samples; ++i) {
        // Nine rows are sampled, both ends included. For rows 10 to 30 of a strip 40 high, y goes
        // 10, 12.5 and so on to 30, and the mix from 0.25 to 0.75. The inner max keeps clamp's
        // bounds in order when the height is zero, where the top shade alone is used.
        const double y = std::clamp(from + (to - from) * i / samples, 0.0, std::max(height, 1.0));
        under.push_back(ColorMath::mix(top, bottom, height > 0 ? y / height : 0));
    }
    const auto worst = [&under](const QColor& ink) {
        // 21:1, black on white, is the highest contrast there is, so any measured ground can only
        // lower it.
        double least = 21;
        for (const QColor& ground : under) {
            least = std::min(least, ColorMath::contrast(ink, ground));
        }
        return least;
    };
    const QColor strip = stripInk();
    if (worst(strip) >= minimum) {
        return strip;
    }
    // An ink is judged by the sample it reads worst on, not by an average. A tie goes to white.
    return worst(Qt::black) > worst(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor Theme::red(const QPalette& palette) {
    return onWindow(palette, fixedInk("red").onLight, fixedInk("red").onDark);
}

QColor Theme::green(const QPalette& palette) {
    return onWindow(palette, fixedInk("green").onLight, fixedInk("green").onDark);
}

QColor Theme::orange(const QPalette& palette) {
    return onWindow(palette, fixedInk("orange").onLight, fixedInk("orange").onDark);
}

QColor Theme::presence(Presence presence, const QPalette& palette, const QColor& ground) {
    struct Shades {
        Presence presence;
        QColor onLight;
        QColor onDark;
    };
    // Waiting to connect is drawn as away is: both say "not yet, or not now".
    static const Shades table[] = {
        {Presence::online, QColor(0x24, 0x8a, 0x3d), QColor(0x34, 0xc7, 0x59)},
        {Presence::away, QColor(0xc9, 0x34, 0x00), QColor(0xff, 0x9f, 0x0a)},
        {Presence::connecting, QColor(0xc9, 0x34, 0x00), QColor(0xff, 0x9f, 0x0a)},
        {Presence::idle, QColor(0x9a, 0x6c, 0x00), QColor(0xff, 0xd6, 0x0a)},
        {Presence::failed, fixedInk("red").onLight, QColor(0xff, 0x45, 0x3a)},
        {Presence::offline, QColor(0x6e, 0x6e, 0x73), QColor(0x98, 0x98, 0x9d)},
    };
    const auto* row = std::find_if(std::begin(table), std::end(table),
                                   [presence](const Shades& shades) { return shades.presence == presence; });
    if (row == std::end(table)) {
        // A presence without a row is drawn as offline, so offline has to stay the last row.
        row = std::end(table) - 1;
    }
    // The palette's window picks the shade and the ground is fitted last, so the 3:1 is measured
    // against what the dot really lies on.
    return ColorMath::readableOn(onWindow(palette, row->onLight, row->onDark), ground, symbolContrast);
}

QColor Theme::yellow(const QPalette& palette) {
    return onWindow(palette, fixedInk("yellow").onLight, fixedInk("yellow").onDark);
}

QColor Theme::purple(const QPalette& palette) {
    return onWindow(palette, fixedInk("purple").onLight, fixedInk("purple").onDark);
}

QColor Theme::color(std::string_view text) {
    const auto components = ReadableColor::components(text);
    if (!components) {
        return accent();
    }
    // fromRgbF takes fractions from 0 to 1. Alpha is fixed at 1, so a palette colour is always
    // opaque.
    return QColor::fromRgbF(static_cast<float>(components->r), static_cast<float>(components->g),
                            static_cast<float>(components->b), 1.0F);
}

std::optional<QColor> Theme::unlessDefault(const std::string& value) const {
    // Empty tells the caller that the default colorway sets no colour here. Users of card(),
    // tint() and paper() must have one of their own ready.
    if (look_.colorway.isDefault()) {
        return std::nullopt;
    }
    return color(value);
}

QColor Theme::gold() const {
    return color(palette().highlight);
}
std::optional<QColor> Theme::card() const {
    return unlessDefault(palette().card);
}

std::string Theme::logBackground(bool darkScheme) const {
    if (look_.colorway.isDefault()) {
        return darkScheme ? "#1e1e1e" : "#ffffff";
    }
    // Outside the default colorway the look's own light or dark decides, and `darkScheme` has no
    // effect.
    return palette().card;
}

QLinearGradient Theme::header(double height) const {
    // Runs from y = 0 in the painter's coordinates, so the strip must be painted with its top
    // there. headerInk() mixes the same two ends and needs the same height to judge the right
    // shades.
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, headerTop());
    gradient.setColorAt(1, headerBottom());
    return gradient;
}

QColor Theme::theirs() const {
    return color(palette().theirs);
}
QColor Theme::mine() const {
    return color(palette().mine);
}
QColor Theme::purple() const {
    // Halfway between the look's two accents, and so unlike the overload that takes a palette,
    // which uses the fixed purple.
    return color(Colorway::mix(palette().accent, palette().accent2, 0.5));
}
QColor Theme::stripInk() const {
    return color(palette().stripInk);
}
std::optional<QColor> Theme::tint() const {
    return unlessDefault(palette().accent2);
}
std::optional<QColor> Theme::paper() const {
    return unlessDefault(palette().paper);
}

QColor Theme::emote() {
    static const QColor fixed = QColor::fromRgbF(0.55F, 0.2F, 0.7F, 1.0F);
    return fixed;
}

} // namespace velmorin
