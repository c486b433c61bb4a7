#include "app/appearance/skin_dressing.hpp"

#include "app/appearance/color_math.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_geometry.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>

#include <map>
#include <vector>

namespace velmorin {
namespace {

std::optional<SkinSurface> currentSurface(SkinSurfaceKind kind) {
    const auto& skin = LookSource::shared().look().skin;
    return skin ? skin->surface(kind) : std::nullopt;
}

// How far the skin's ink is faded on a control that can't be used: it still belongs to the skin but
// no longer reads as something to press.
constexpr double disabledStrength = 0.4;

// The ink of a control that can't be used, straight on the skin's surface: the skin's ink, faded, drawn
// at the opacity that still reads at 3:1 (with the style's margin) on the surface's average, so a
// disabled control's words stay readable. Laid over what the skin paints there.
QColor disabledInk(QColor ink, const std::optional<QColor>& ground) {
    ink.setAlphaF(static_cast<float>(
        ground ? ColorMath::fadedShare(ink, *ground, disabledStrength, AppStyle::disabledContrast)
               : disabledStrength));
    return ink;
}

// A colour for text straight on a surface of the skin: as it is where it reads on the surface, else
// black or white, whichever reads better.
QColor readableOn(SkinSurfaceKind surface, const QColor& color) {
    const auto ground = skinGround(surface);
    if (!ground || ColorMath::contrast(color, *ground) >= 4.5) {
        return color;
    }
    return ColorMath::extremeFor(*ground);
}

// The controls' faces for a surface of the skin: the palette around them where it is as light or dark
// as the surface, else the look's other palette, so a light skin's fields and lists stay light on a
// dark desktop (and a dark skin's dark on a light one), as the skin was drawn.
QPalette facesFor(const QColor& ground, const QPalette& around) {
    return AppearanceSync::palette(ground.lightness() < 128, around);
}

// The faces of the controls that stand on a surface: a field's and a list's base, a button's face and
// the shades a style draws its frames and bevels in.
constexpr QPalette::ColorRole faceRoles[] = {QPalette::Base,  QPalette::AlternateBase, QPalette::Button,
                                             QPalette::Light, QPalette::Midlight,      QPalette::Mid,
                                             QPalette::Dark,  QPalette::Shadow};

// The ink for a role of a widget on a surface of the skin: the skin's ink where text is drawn straight
// on the surface; on a control's own face (a field's base, a button), which follows the surface's
// lightness, only when it reads there, else that face's own text; without a skin, the surroundings'
// colour, as if nothing were set. A view whose own ground is covered by the surface (a list on the
// skin's paper) draws its text straight on the surface too.
void inkRoles(QWidget& widget, SkinSurfaceKind surface, bool useInk, bool accent,
              bool textOnSurface = false) {
    // Without a skin a widget keeps exactly its own look: the colours it set itself, else its surroundings'.
    const QPalette own = widget.palette();
    const bool hasOwn = widget.testAttribute(Qt::WA_SetPalette);
    const auto unskinned = [own, hasOwn](const QPalette& around, QPalette::ColorGroup group,
                                         QPalette::ColorRole role) {
        return hasOwn && PaletteRules::isOwn(own, group, role) ? own.color(group, role)
                                                               : around.color(group, role);
    };
    const auto onSurface = [surface, useInk, textOnSurface,
                            unskinned](const QPalette& around, QPalette::ColorGroup group,
                                       QPalette::ColorRole role, QPalette::ColorRole face) -> QColor {
        const auto found = currentSurface(surface);
        if (!found) {
            return unskinned(around, group, role);
        }
        const auto ground = skinGround(surface);
        const QPalette faces = ground ? facesFor(*ground, around) : around;
        const QColor plain = faces.color(group, role);
        const auto ink = useInk ? SkinGeometry::color(found->ink) : std::nullopt;
        if (role == QPalette::WindowText || face == QPalette::NoRole ||
            (textOnSurface && role == QPalette::Text)) {
            const QColor chosen = useInk ? SkinDressing::inkOn(surface, around, group, QPalette::Text)
                                         : readableOn(surface, around.color(group, QPalette::Text));
            return group == QPalette::Disabled ? disabledInk(chosen, ground) : chosen;
        }
        const bool inkReads = ink && ColorMath::contrast(*ink, faces.color(group, face)) >= 4.5;
        if (group == QPalette::Disabled) {
            // On a control's own face, which the style paints (a button's in shades): the words read on
            // what is painted, whichever ink they start from.
            return inkReads ? AppStyle::disabledWords(*ink, faces, face, disabledStrength)
                            : AppStyle::disabledWords(plain, faces, face);
        }
        return inkReads ? *ink : plain;
    };
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> drawnOn[] = {
        {QPalette::WindowText, QPalette::NoRole},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}};
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto& [role, face] : drawnOn) {
            PaletteRules::role(widget, group, role, [onSurface, group, role, face](const QPalette& around) {
                return onSurface(around, group, role, face);
            });
        }
        for (const QPalette::ColorRole role : faceRoles) {
            PaletteRules::role(
                widget, group, role, [surface, unskinned, group, role](const QPalette& around) {
                    const auto ground = currentSurface(surface) ? skinGround(surface) : std::nullopt;
                    return ground ? facesFor(*ground, around).color(group, role)
                                  : unskinned(around, group, role);
                });
        }
        // Secondary text on the surface: a paler shade of its ink that still reads.
        PaletteRules::role(widget, group, QPalette::PlaceholderText,
                           [onSurface, unskinned, surface, group](const QPalette& around) {
                               const auto ground =
                                   currentSurface(surface) ? skinGround(surface) : std::nullopt;
                               if (!ground) {
                                   return unskinned(around, group, QPalette::PlaceholderText);
                               }
                               const QColor ink = onSurface(around, QPalette::Active, QPalette::WindowText,
                                                            QPalette::NoRole);
                               return ColorMath::secondary(
                                   ink, *ground, facesFor(*ground, around).color(group, QPalette::Base));
                           });
    }
    if (accent) {
        PaletteRules::role(widget, QPalette::Highlight, [surface, unskinned](const QPalette& around) {
            return skinInk(surface).value_or(unskinned(around, QPalette::Active, QPalette::Highlight));
        });
    }
    // A link is drawn straight on the surface, skin accent or not: the first of the skin's ink (when it
    // gives the accent), the look's link and the link of a palette as light or dark as the surface that
    // reads there, so the desktop's dark link never lands on a light skin.
    PaletteRules::role(widget, QPalette::Link, [surface, unskinned, accent](const QPalette& around) {
        const QColor plain = unskinned(around, QPalette::Active, QPalette::Link);
        const auto ground = currentSurface(surface) ? skinGround(surface) : std::nullopt;
        if (!ground) {
            return plain;
        }
        std::vector<QColor> choices;
        if (const auto ink = skinInk(surface); accent && ink) {
            choices.push_back(*ink);
        }
        choices.push_back(plain);
        choices.push_back(facesFor(*ground, around).color(QPalette::Active, QPalette::Link));
        for (const QColor& choice : choices) {
            if (ColorMath::contrast(choice, *ground) >= Theme::bodyContrast) {
                return choice;
            }
        }
        return ColorMath::readableOn(choices.back(), *ground);
    });
}

// The surface, then the shadow of what the widget draws over it, then that drawing: a shadow effect
// alone would fall behind the widget's own opaque surface and never show.
class ShadowOverSurface : public QGraphicsDropShadowEffect {
public:
    ShadowOverSurface(SkinSurfaceKind surface, const SkinShadow& shadow, QObject* parent)
        : QGraphicsDropShadowEffect(parent), surface_(surface) {
        setColor(SkinGeometry::colorOrClear(shadow.color));
        setBlurRadius(SkinGeometry::shadowBlur(shadow));
        setOffset(shadow.x, shadow.y);
    }

protected:
    void draw(QPainter* painter) override {
        const auto& skin = LookSource::shared().look().skin;
        if (const auto surface = skin ? skin->surface(surface_) : std::nullopt;
            surface && skin->paintSurface) {
            skin->paintSurface(*painter, sourceBoundingRect(Qt::LogicalCoordinates), *surface);
        }
        QGraphicsDropShadowEffect::draw(painter);
    }

private:
    SkinSurfaceKind surface_;
};

// Paints a surface behind the widget it watches, with the surface's text shadow under what the
// widget draws, and gives another widget the ink that reads on it.
class SurfaceBehind : public QObject {
public:
    SurfaceBehind(QWidget& painted, QWidget& inked, SkinSurfaceKind surface, SurfaceInk ink)
        : QObject(&painted), painted_(painted), surface_(surface), autoFill_(painted.autoFillBackground()) {
        // What `inked` writes lies on the surface painted behind it, not on its own base.
        inkRoles(inked, surface, ink == SurfaceInk::on, false, ink == SurfaceInk::on);
        painted.installEventFilter(this);
        connect(&LookSource::shared(), &LookSource::changed, this, &SurfaceBehind::apply);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // With a text shadow the effect paints the surface beneath the shadow instead.
        if (watched == &painted_ && event->type() == QEvent::Paint && shadow_ == nullptr) {
            const auto& skin = LookSource::shared().look().skin;
            if (const auto surface = skin ? skin->surface(surface_) : std::nullopt;
                surface && skin->paintSurface) {
                QPainter painter(&painted_);
                skin->paintSurface(painter, painted_.rect(), *surface);
            }
        }
        return false;
    }

private:
    void apply() {
        const auto surface = currentSurface(surface_);
        const bool paintsOwn = painted_.graphicsEffect() != nullptr && painted_.graphicsEffect() != shadow_;
        if (surface && surface->textShadow && !paintsOwn) {
            shadow_ = new ShadowOverSurface(surface_, *surface->textShadow, &painted_);
            // What the widget draws must leave the surface showing through for the shadow to fall on it.
            painted_.setAutoFillBackground(false);
            painted_.setGraphicsEffect(shadow_);
        } else if (shadow_ != nullptr) {
            painted_.setGraphicsEffect(nullptr);
            shadow_ = nullptr;
            painted_.setAutoFillBackground(autoFill_);
        }
        painted_.update();
    }

    QWidget& painted_;
    SkinSurfaceKind surface_;
    bool autoFill_;
    ShadowOverSurface* shadow_ = nullptr;
};

} // namespace

std::optional<QColor> skinInk(const Look& look, SkinSurfaceKind surface) {
    const auto found = look.skin ? look.skin->surface(surface) : std::nullopt;
    return found ? SkinGeometry::color(found->ink) : std::nullopt;
}

std::optional<QColor> skinInk(SkinSurfaceKind surface) {
    return skinInk(LookSource::shared().look(), surface);
}

void SkinDressing::surfaceBehind(QWidget& painted, QWidget& inked, SkinSurfaceKind surface, SurfaceInk ink) {
    new SurfaceBehind(painted, inked, surface, ink);
}

void SkinDressing::controlInk(QWidget& widget, SkinSurfaceKind surface) {
    inkRoles(widget, surface, true, true);
}

void SkinDressing::textInk(QWidget& widget, SkinSurfaceKind surface) {
    inkRoles(widget, surface, true, false);
}

void SkinDressing::flatInk(QWidget& widget, SkinSurfaceKind surface) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        PaletteRules::role(widget, group, QPalette::ButtonText, [surface, group](const QPalette& around) {
            if (!currentSurface(surface)) {
                return around.color(group, QPalette::ButtonText);
            }
            const QColor chosen = inkOn(surface, around, QPalette::Active, QPalette::ButtonText);
            return group == QPalette::Disabled ? disabledInk(chosen, skinGround(surface)) : chosen;
        });
    }
}

QIcon SkinDressing::menuSymbol(std::string_view name, SkinSurfaceKind surface, const QColor& plain) {
    // The skin's ink is taken as the symbol is drawn: a new look or skin needs no new symbol.
    return Symbols::icon(name,
                         [surface, plain](const QPalette&) { return skinInk(surface).value_or(plain); });
}

QColor SkinDressing::inkOn(SkinSurfaceKind surface, const QPalette& around, QPalette::ColorGroup group,
                           QPalette::ColorRole plain) {
    if (!currentSurface(surface)) {
        return around.color(group, plain);
    }
    return skinInk(surface).value_or(readableOn(surface, around.color(group, plain)));
}

std::optional<QColor> SkinDressing::faceOn(SkinSurfaceKind surface, const QPalette& around,
                                           QPalette::ColorGroup group, QPalette::ColorRole role) {
    const auto ground = currentSurface(surface) ? skinGround(surface) : std::nullopt;
    return ground ? std::optional(facesFor(*ground, around).color(group, role)) : std::nullopt;
}

QPalette SkinDressing::facesOn(SkinSurfaceKind surface, const QPalette& around) {
    const auto ground = currentSurface(surface) ? skinGround(surface) : std::nullopt;
    return ground ? facesFor(*ground, around) : around;
}

std::optional<QColor> skinGround(SkinSurfaceKind kind) {
    const auto& skin = LookSource::shared().look().skin;
    const auto surface = skin ? skin->surface(kind) : std::nullopt;
    if (!surface || !skin->paintSurface) {
        return std::nullopt;
    }
    // Drawn once per skin and surface: the colour a reader sees under the text, on average. A skin is
    // known by its address only while it lives: a skin gone leaves its ground to no later skin made at
    // the same address (the one worn after a window that wore it closed).
    struct Drawn {
        std::weak_ptr<const SkinInUse> skin;
        std::optional<QColor> ground;
    };
    static std::map<std::pair<const SkinInUse*, SkinSurfaceKind>, Drawn> drawn;
    const auto key = std::pair(skin.get(), kind);
    if (const auto found = drawn.find(key); found != drawn.end() && !found->second.skin.expired()) {
        return found->second.ground;
    }
    std::erase_if(drawn, [](const auto& entry) { return entry.second.skin.expired(); });
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        skin->paintSurface(painter, QRectF(picture.rect()), *surface);
    }
    double red = 0, green = 0, blue = 0, alpha = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            red += pixel.redF() * pixel.alphaF();
            green += pixel.greenF() * pixel.alphaF();
            blue += pixel.blueF() * pixel.alphaF();
            alpha += pixel.alphaF();
        }
    }
    // A surface that is mostly see-through leaves the window's own colour to read on.
    std::optional<QColor> ground;
    if (alpha >= picture.width() * picture.height() * 0.5) {
        ground = QColor::fromRgbF(static_cast<float>(red / alpha), static_cast<float>(green / alpha),
                                  static_cast<float>(blue / alpha));
    }
    drawn[key] = Drawn{skin, ground};
    return ground;
}

void SkinDressing::fieldPlaceholder(QWidget& field) {
    PaletteRules::role(field, QPalette::PlaceholderText, [](const QPalette& around) {
        return LookSource::shared().look().skin ? PaletteRules::color(PaletteRules::Ink::secondary, around)
                                                : around.color(QPalette::PlaceholderText);
    });
}

void SkinDressing::textShadow(QWidget& widget, SkinSurfaceKind surface) {
    const auto found = currentSurface(surface);
    if (!found || !found->textShadow) {
        if (qobject_cast<QGraphicsDropShadowEffect*>(widget.graphicsEffect()) != nullptr) {
            widget.setGraphicsEffect(nullptr);
        }
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(&widget);
    shadow->setColor(SkinGeometry::colorOrClear(found->textShadow->color));
    shadow->setBlurRadius(SkinGeometry::shadowBlur(*found->textShadow));
    shadow->setOffset(found->textShadow->x, found->textShadow->y);
    widget.setGraphicsEffect(shadow);
}

} // namespace velmorin
