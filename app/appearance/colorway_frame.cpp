#include "app/appearance/colorway_frame.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/color_math.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/window_dressing.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace velmorin {

ColorwayDressing ColorwayDressing::of(const Theme& theme) {
    ColorwayDressing dressing;
    dressing.tint = theme.tint();
    const auto& skin = theme.look().skin;
    if (skin) {
        dressing.font = skin->fontFor(SkinFontRole::ui, 13);
    }
    dressing.paper = theme.paper();
    if (skin && skin->surface(SkinSurfaceKind::window)) {
        dressing.background = Background::skinSurface;
    } else if (dressing.paper) {
        dressing.background = Background::paper;
    }
    return dressing;
}

ColorwayFrame::ColorwayFrame(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    connect(&LookSource::shared(), &LookSource::changed, this, &ColorwayFrame::apply);
    // A frame shown as a window of its own wears the look itself.
    WindowDressing::markFramed(*this);
    // Text straight on the skin's window surface takes its ink: a skin drawn for light desktops stays
    // light when the desktop turns dark, and the dark palette's white text would vanish on it. Given
    // once, before the frame has colours of its own, as the rules follow the skin themselves.
    SkinDressing::textInk(*this, SkinSurfaceKind::window);
    apply();
}

namespace {

QColor listGround(const QPalette& around, QPalette::ColorGroup group) {
    if (const auto face = SkinDressing::faceOn(SkinSurfaceKind::window, around, group, QPalette::Base)) {
        return *face;
    }
    const auto card = Theme::current().card();
    return card && group != QPalette::Disabled ? *card : around.color(group, QPalette::Base);
}

// The frame's window colour: the colorway's paper, else a skin's window surface (a part that fills its
// own ground, a settings page or a list's frame, fills it with the colour the surface's ink reads on),
// else the desktop's.
QColor frameWindow() {
    const ColorwayDressing dressing = ColorwayDressing::of(Theme::current());
    if (dressing.background == ColorwayDressing::Background::paper) {
        return *dressing.paper;
    }
    const std::optional<QColor> surface = dressing.background == ColorwayDressing::Background::skinSurface
                                              ? skinGround(SkinSurfaceKind::window)
                                              : std::nullopt;
    return surface.value_or(QApplication::palette().color(QPalette::Window));
}

} // namespace

ColorwayDressing ColorwayDressing::wear(QWidget& widget) {
    ColorwayDressing dressing = of(Theme::current());
    // The colorway's accent and paper over the application's palette, as rules: taken again on every
    // new look.
    // The lists' and fields' ground: under a skin, the face made for its window surface; else the
    // colorway's card (a High Contrast list is black in dark, a Midnight one navy), else the desktop's.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        PaletteRules::role(widget, group, QPalette::Base,
                           [group](const QPalette& around) { return listGround(around, group); });
    }
    // A chosen row stands out from the list it sits on as a state does, and its texts, its small second
    // and third lines too, read on it as drawn: the tint in a shade that does both.
    const auto selection = [](const QPalette& around) {
        const QColor tint = ColorwayDressing::of(Theme::current())
                                .tint.value_or(QApplication::palette().color(QPalette::Highlight));
        return Theme::selection(tint, listGround(around, QPalette::Active),
                                around.color(QPalette::HighlightedText));
    };
    PaletteRules::role(widget, QPalette::Highlight,
                       [selection](const QPalette& around) { return selection(around).highlight; });
    PaletteRules::role(widget, QPalette::HighlightedText,
                       [selection](const QPalette& around) { return selection(around).text; });
    // A link is text: the tint in a shade that reads on the fields' and the window's colours; under a
    // skin, on the skin's window surface, which may be light while the desktop is dark. That surface is
    // known by its average, and a gradient's darker end lies under it: the link keeps a margin there.
    // A tint that reads as the words around it (High Contrast's near-black, which dark turns grey;
    // Graphite's grey) gives way to the desktop's link colour, so a link's colour tells it apart.
    PaletteRules::role(widget, QPalette::Link, [](const QPalette& around) {
        const auto readable = [&around](const QColor& tint) {
            if (const auto surface = skinGround(SkinSurfaceKind::window)) {
                constexpr double gradientMargin = 1.3;
                return ColorMath::readableOn(tint, *surface, Theme::bodyContrast * gradientMargin);
            }
            // On the grounds this frame draws (a colorway's paper and card, which a fixed dark colorway
            // keeps dark on a light desktop), not the desktop's under them.
            return ColorMath::readableOn(ColorMath::readableOn(tint, listGround(around, QPalette::Active)),
                                         frameWindow());
        };
        const QColor desktop = readable(QApplication::palette().color(QPalette::Link));
        const std::optional<QColor> tint = ColorwayDressing::of(Theme::current()).tint;
        if (!tint) {
            return desktop;
        }
        const QColor own = readable(*tint);
        const QColor words =
            SkinDressing::inkOn(SkinSurfaceKind::window, around, QPalette::Active, QPalette::WindowText);
        return ColorMath::hueApart(own, words) ? own : desktop;
    });
    PaletteRules::role(widget, QPalette::Window, [](const QPalette&) { return frameWindow(); });
    // Secondary text, the one role every window draws it in: the look's text (a skin's ink on its
    // surface) over its window, reading on the window and on the lists and fields alike. A field that
    // can't be used keeps its prompt readable (a blocked buddy's compose field says what it waits for).
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        PaletteRules::role(widget, group, QPalette::PlaceholderText, [group](const QPalette& around) {
            const QPalette::ColorGroup inkGroup = group == QPalette::Disabled ? QPalette::Active : group;
            const QColor ink =
                SkinDressing::inkOn(SkinSurfaceKind::window, around, inkGroup, QPalette::WindowText);
            return ColorMath::secondary(ink, frameWindow(), listGround(around, group));
        });
    }
    // A control that can't be used still says what it is: its words read at 3:1 on its ground, a
    // button's on every shade of the face the style paints, in every look.
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> disabledInks[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}};
    for (const auto& [ink, ground] : disabledInks) {
        PaletteRules::role(widget, QPalette::Disabled, ink, [ink, ground](const QPalette& around) {
            if (ground == QPalette::Button) {
                // On the face the buttons are painted with: under a skin, one as light or dark as its
                // surface, whatever the desktop's look.
                const QPalette faces = SkinDressing::facesOn(SkinSurfaceKind::window, around);
                return AppStyle::disabledWords(faces.color(QPalette::Disabled, ink), faces, QPalette::Button);
            }
            const QColor under =
                ground == QPalette::Window ? frameWindow() : listGround(around, QPalette::Disabled);
            return ColorMath::readableOn(around.color(QPalette::Disabled, ink), under,
                                         AppStyle::disabledContrast);
        });
    }
    widget.setFont(dressing.font.value_or(TextStyles::font(TextRole::body)));
    return dressing;
}

void ColorwayDressing::paintGround(QPainter& painter, const QRectF& area, const QPalette& palette,
                                   const ColorwayDressing& dressing) {
    switch (dressing.background) {
    case Background::skinSurface: {
        const auto& skin = LookSource::shared().look().skin;
        const auto surface = skin ? skin->surface(SkinSurfaceKind::window) : std::nullopt;
        if (surface && skin->paintSurface) {
            skin->paintSurface(painter, area, *surface);
            return;
        }
        painter.fillRect(area, palette.color(QPalette::Window));
        return;
    }
    case Background::paper:
    case Background::system:
        painter.fillRect(area, palette.color(QPalette::Window));
        return;
    }
}

void ColorwayFrame::apply() {
    dressing_ = ColorwayDressing::wear(*this);
    setAutoFillBackground(false);
    update();
}

void ColorwayFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ColorwayDressing::paintGround(painter, rect(), palette(), dressing_);
}

} // namespace velmorin
