/*
 * Paints a skin's marks on a list row. SkinRowMarks::paint comes before the row's own drawing: it
 * lays down the selection surface, then the status icon, then the marker, and returns a dress
 * telling the row what is already drawn and which ink and shadow to use. The row then passes its
 * own drawing and that dress to paintShadowed. Row content has to be shifted by contentInset,
 * because the marker is placed against that shifted edge. The hovered index and its start time are
 * kept between paints and drive the marker's motion.
 */
#include "app/appearance/skin_row_marks.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/skin_geometry.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/widgets/pictures/animation_ticker.hpp"
#include "app/widgets/pictures/image_blur.hpp"
#include "clientkit/pictures/decoded_picture.hpp"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cmath>

namespace velmorin {

namespace {

// The colour a picture shows: the average of its opaque pixels.
QColor shownColor(const QImage& picture) {
    // In this format each line can be read as QRgb with channels not yet multiplied by alpha,
    // which the weighting below does itself.
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Each pixel counts by its alpha. A red of 200 at full alpha and a red of 80 at alpha
            // 51 (0.2) give (200 + 16) / 1.2 = 180.
            const double alpha = qAlpha(line[x]) / 255.0;
            red += qRed(line[x]) * alpha;
            green += qGreen(line[x]) * alpha;
            blue += qBlue(line[x]) * alpha;
            weight += alpha;
        }
    }
    // A wholly transparent or empty picture has no weight; it gives an invalid colour, which
    // avoids a division by zero and tells the caller to draw no disc.
    return weight > 0 ? QColor::fromRgbF(static_cast<float>(red / weight / 255),
                                         static_cast<float>(green / weight / 255),
                                         static_cast<float>(blue / weight / 255))
                      : QColor();
}

} // namespace

bool paintSkinStatusIcon(QPainter& painter, const SkinInUse& skin, const std::string& status,
                         const QRectF& box, const QColor& ground) {
    if (!skin.manifest.statusIcons) {
        return false;
    }
    for (const auto& [word, path] : skin.manifest.statusIcons->all()) {
        if (word != status) {
            continue;
        }
        // A known word without a picture ends the search. No false return has painted anything, so
        // the caller can still draw its own mark.
        if (!path) {
            return false;
        }
        const QImage picture = skin.picture(*path);
        if (picture.isNull()) {
            return false;
        }
        painter.save();
        const QRectF place = SkinGeometry::statusIconRect(box, picture.size());
        // A skin's picture is drawn as the skin made it; where it doesn't stand out from the row under it
        // at 3:1 (an away dot on the chosen row), it stands on a disc of the extreme apart from it.
        if (const QColor shown = shownColor(picture);
            shown.isValid() && ColorMath::contrast(shown, ground) < ColorMath::edgeContrast) {
            // The disc reaches 1.5 beyond the icon on each side, so a 12 × 12 icon stands on a 15
            // × 15 disc. It is drawn first, or it would cover the icon.
            constexpr double halo = 1.5;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ColorMath::extremeFor(shown));
            painter.drawEllipse(place.adjusted(-halo, -halo, halo, halo));
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(place, picture);
        painter.restore();
        return true;
    }
    return false;
}

SkinRowMarks::SkinRowMarks() {
    DesktopLook::watch(PortalSettings::shared());
}

SkinRowDress SkinRowMarks::paint(QPainter& painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, const std::string& status,
                                 const QRectF& statusBox) const {
    const auto& skin = LookSource::shared().look().skin;
    if (!skin) {
        return {};
    }
    SkinRowDress dress;
    // The font itself is dropped; the dress just tells whether the skin has one.
    dress.skinFont = skin->fontFor(SkinFontRole::ui, 13).has_value();
    const bool hovering = (option.state & QStyle::State_MouseOver) != 0;
    // Rows are painted one by one, in no promised order. A repaint of the same hovered row keeps
    // its start time, and a row without the pointer clears the record only if it is the recorded
    // one. Moving from row 2 to row 3 therefore works whichever is painted first.
    if (hovering && hovered_ != index) {
        hovered_ = index;
        hoveredSince_ = animationSeconds();
    } else if (!hovering && hovered_ == index) {
        // The pointer left: coming back starts the motion afresh.
        hovered_ = QPersistentModelIndex();
    }
    // The skin's selection surface is under the row the pointer rests on and the row chosen with the keys.
    if (hovering || (option.state & QStyle::State_Selected) != 0) {
        if (const auto selection = skin->surface(SkinSurfaceKind::selection);
            selection && skin->paintSurface) {
            skin->paintSurface(painter, option.rect, *selection);
            dress.background = true;
            dress.ink = SkinGeometry::color(selection->ink);
            dress.shadow = selection->textShadow;
        }
    }
    const bool chosen = (option.state & QStyle::State_Selected) != 0;
    // The ground the icon must stand out from is what now lies under it: the skin's surface if
    // painted, else the highlight of a chosen row, else the plain base. A hovered row without a
    // skin surface counts as base.
    const QColor rowGround =
        dress.background
            ? skinGround(SkinSurfaceKind::selection).value_or(option.palette.color(QPalette::Highlight))
        : chosen ? option.palette.color(QPalette::Highlight)
                 : option.palette.color(QPalette::Base);
    dress.statusIcon = paintSkinStatusIcon(painter, *skin, status, statusBox, rowGround);
    paintMarker(painter, *skin, option, hovering);
    return dress;
}

QImage SkinRowMarks::markerPicture(const SkinInUse& skin) {
    // A picture that isn't null therefore proves that the manifest has a marker, which paintMarker
    // relies on when it reads the animation.
    return skin.manifest.marker ? skin.picture(skin.manifest.marker->image) : QImage();
}

int SkinRowMarks::contentInset(const QStyleOptionViewItem& option) const {
    const auto& skin = LookSource::shared().look().skin;
    if (!skin || markerPicture(*skin).isNull()) {
        // Zero also when the marker's picture can't be had, so rows don't move aside for something
        // that isn't drawn.
        return 0;
    }
    // The view's own left edge is where the marker may start at the latest.
    return static_cast<int>(std::ceil(SkinGeometry::markerRoom(option.rect, 0)));
}

void SkinRowMarks::paintMarker(QPainter& painter, const SkinInUse& skin, const QStyleOptionViewItem& option,
                               bool active) const {
    const QImage picture = markerPicture(skin);
    if (picture.isNull()) {
        return;
    }
    const double since = animationSeconds() - hoveredSince_;
    const auto motion = DesktopLook::reduceMotion(PortalSettings::shared()) ? SkinGeometry::Motion::reduced
                                                                            : SkinGeometry::Motion::full;
    const SkinGeometry::MarkerPose pose =
        SkinGeometry::markerPose(skin.manifest.marker->animation, active, motion, since);
    const QRectF content = QRectF(option.rect).adjusted(contentInset(option), 0, 0, 0);
    const QRectF box = SkinGeometry::markerBox(content, picture.size(), 0);
    if (pose.shown && pose.opacity > 0) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Multiplied, so a painter already at 0.5 draws a half-faded marker at 0.25.
        painter.setOpacity(painter.opacity() * pose.opacity);
        painter.drawImage(box.translated(pose.offset, 0), picture);
        painter.restore();
    }
    // Asked for even while the marker is hidden, or a blink could not come back. Each paint orders
    // just the next repaint, and the motion ends when a pose names no further change.
    if (pose.nextChange) {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (view != nullptr) {
            // Taken around the unmoved box with 4 points spare on the right and 1 elsewhere; a
            // motion with a larger offset needs a larger area.
            const QRect area = box.adjusted(-1, -1, 4, 1).toAlignedRect();
            // nextChange counts from the start of the hover: begun at 100 s with a change at 0.5,
            // the repaint falls at 100.5.
            AnimationTicker::shared().repaintAt(hoveredSince_ + *pose.nextChange, *view->viewport(), area);
        }
    }
}

void SkinRowMarks::paintShadowed(QPainter& painter, const SkinRowDress& dress, const QRect& row,
                                 const std::function<void(QPainter&)>& draw) {
    if (!dress.shadow || row.isEmpty()) {
        draw(painter);
        return;
    }
    // The row drawn on its own first, so that its shadow can be made from what it covers.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    // Sized in device pixels to stay sharp: a 200 × 30 row at ratio 2 needs 400 × 60.
    QImage layer((QSizeF(row.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is copied and drawn.
        QPainter inner(&layer);
        // Just the hints are carried over, so `draw` has to set its own font and pen. The shift
        // lets it keep using the view's coordinates.
        inner.setRenderHints(painter.renderHints());
        inner.translate(-row.topLeft());
        draw(inner);
    }
    // Shares its pixels with the layer until the tint paints on it, which detaches the copy and
    // leaves the layer's colours alone.
    QImage shadow = layer;
    {
        QPainter tint(&shadow);
        // SourceIn keeps the coverage of what was drawn and replaces its colour, turning the row
        // into a silhouette in the shadow's colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), QSizeF(row.size())),
                      SkinGeometry::colorOrClear(dress.shadow->color));
    }
    painter.drawImage(QPointF(row.topLeft()) + QPointF(dress.shadow->x, dress.shadow->y),
                      ImageBlur::blurred(shadow, SkinGeometry::shadowBlur(*dress.shadow)));
    painter.drawImage(row.topLeft(), layer);
}

} // namespace velmorin
