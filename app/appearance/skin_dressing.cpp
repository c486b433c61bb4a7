#include "app/appearance/skin_dressing.hpp"

#include "app/appearance/look.hpp"
#include "app/appearance/skin_geometry.hpp"
#include "app/widgets/symbols.hpp"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>

namespace velmorin {
namespace {

std::optional<SkinSurface> currentSurface(SkinSurfaceKind kind) {
    const auto& skin = LookSource::shared().look().skin;
    return skin ? skin->surface(kind) : std::nullopt;
}

// The ink of a control that can't be used: the skin's ink, faded, so it still belongs to the skin
// but no longer reads as something to press.
QColor disabledInk(QColor ink) {
    ink.setAlphaF(0.4F);
    return ink;
}

// What a widget's palette returns to without a skin: its own palette when it had one set, else none
// of its own, so that it goes on following its surroundings (a copy of the palette it inherited would
// keep the colours of the moment it was taken, light after a switch to dark).
std::optional<QPalette> ownPalette(const QWidget& widget) {
    return widget.testAttribute(Qt::WA_SetPalette) ? std::optional(widget.palette()) : std::nullopt;
}

void restore(QWidget& widget, const std::optional<QPalette>& own) { widget.setPalette(own.value_or(QPalette())); }

QPalette inkedPalette(const std::optional<QPalette>& own, const QColor& ink, bool accent) {
    QPalette palette = own.value_or(QPalette());
    if (!own) {
        // Only the roles set here are the widget's own; the rest follow its surroundings.
        palette.setResolveMask(0);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, ink);
        palette.setColor(QPalette::Inactive, role, ink);
        palette.setColor(QPalette::Disabled, role, disabledInk(ink));
    }
    if (accent) {
        palette.setColor(QPalette::Highlight, ink);
        palette.setColor(QPalette::Link, ink);
    }
    return palette;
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
        if (const auto surface = skin ? skin->surface(surface_) : std::nullopt; surface && skin->paintSurface) {
            skin->paintSurface(*painter, sourceBoundingRect(Qt::LogicalCoordinates), *surface);
        }
        QGraphicsDropShadowEffect::draw(painter);
    }

private:
    SkinSurfaceKind surface_;
};

// Paints a surface behind the widget it watches, with the surface's text shadow under what the
// widget draws, and keeps the ink of another widget in step.
class SurfaceBehind : public QObject {
public:
    SurfaceBehind(QWidget& painted, QWidget& inked, SkinSurfaceKind surface, SurfaceInk ink)
        : QObject(&painted), painted_(painted), inked_(inked), surface_(surface), ink_(ink),
          original_(ownPalette(inked)), autoFill_(painted.autoFillBackground()) {
        painted.installEventFilter(this);
        connect(&LookSource::shared(), &LookSource::changed, this, &SurfaceBehind::apply);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // With a text shadow the effect paints the surface beneath the shadow instead.
        if (watched == &painted_ && event->type() == QEvent::Paint && shadow_ == nullptr) {
            const auto& skin = LookSource::shared().look().skin;
            if (const auto surface = skin ? skin->surface(surface_) : std::nullopt; surface && skin->paintSurface) {
                QPainter painter(&painted_);
                skin->paintSurface(painter, painted_.rect(), *surface);
            }
        }
        return false;
    }

private:
    void apply() {
        const auto surface = currentSurface(surface_);
        if (!surface) {
            restore(inked_, original_);
        } else {
            // Ink off, or no usable ink: the palette's own text colour, whatever was set further out.
            const auto ink = ink_ == SurfaceInk::on ? SkinGeometry::color(surface->ink) : std::nullopt;
            inked_.setPalette(inkedPalette(original_, ink.value_or(QApplication::palette().color(QPalette::Text)), false));
        }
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
    QWidget& inked_;
    SkinSurfaceKind surface_;
    SurfaceInk ink_;
    std::optional<QPalette> original_;
    bool autoFill_;
    ShadowOverSurface* shadow_ = nullptr;
};

class ControlInk : public QObject {
public:
    ControlInk(QWidget& widget, SkinSurfaceKind surface)
        : QObject(&widget), widget_(widget), surface_(surface), original_(ownPalette(widget)) {
        connect(&LookSource::shared(), &LookSource::changed, this, &ControlInk::apply);
        apply();
    }

private:
    void apply() {
        const auto ink = skinInk(surface_);
        if (ink) {
            widget_.setPalette(inkedPalette(original_, *ink, true));
        } else {
            restore(widget_, original_);
        }
    }

    QWidget& widget_;
    SkinSurfaceKind surface_;
    std::optional<QPalette> original_;
};

} // namespace

std::optional<QColor> skinInk(const Look& look, SkinSurfaceKind surface) {
    const auto found = look.skin ? look.skin->surface(surface) : std::nullopt;
    return found ? SkinGeometry::color(found->ink) : std::nullopt;
}

std::optional<QColor> skinInk(SkinSurfaceKind surface) { return skinInk(LookSource::shared().look(), surface); }

void SkinDressing::surfaceBehind(QWidget& painted, QWidget& inked, SkinSurfaceKind surface, SurfaceInk ink) {
    new SurfaceBehind(painted, inked, surface, ink);
}

void SkinDressing::controlInk(QWidget& widget, SkinSurfaceKind surface) { new ControlInk(widget, surface); }

QIcon SkinDressing::menuSymbol(std::string_view name, SkinSurfaceKind surface, const QColor& plain) {
    return Symbols::icon(name, skinInk(surface).value_or(plain));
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
