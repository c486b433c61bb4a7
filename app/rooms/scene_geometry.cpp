/*
 * Converts between fractions of the scene and points, reads drags, and picks the balloon and props
 * an occupant shows. Records become points by multiplying with the scene's size, and gestures
 * become fractions by dividing by it, so that direction needs a scene with a width and a height.
 * Nothing is kept between calls: the time, the balloon's lifetime and the blocked test are all
 * passed in.
 */
#include "app/rooms/scene_geometry.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace velmorin::SceneGeometry {

QPointF occupantPoint(const Occupant& occupant, QSizeF scene) {
    return {scene.width() * occupant.x, scene.height() * occupant.y};
}

// In an 800 by 600 scene an occupant at (0.5, 0.5) stands at (400, 300); the box is centred on
// (400, 210) and its bottom, at 270, is 30 points above them.
QRectF balloonBox(const Occupant& occupant, QSizeF scene) {
    const QPointF centre = occupantPoint(occupant, scene) - QPointF(0, balloonRise);
    return {centre.x() - balloonWidth / 2, centre.y() - balloonHeight / 2, balloonWidth, balloonHeight};
}

QRectF inPoints(const QRectF& fractions, QSizeF scene) {
    return {fractions.x() * scene.width(), fractions.y() * scene.height(), fractions.width() * scene.width(),
            fractions.height() * scene.height()};
}

QRectF doorRect(const Door& door, QSizeF scene) {
    return inPoints(QRectF(door.x, door.y, door.width, door.height), scene);
}

QPointF clickFraction(QPointF point, QSizeF scene) {
    return {point.x() / scene.width(), point.y() / scene.height()};
}

bool isDrag(QPointF pressed, QPointF now) {
    // Straight-line distance, so 6 points right and 6 down (about 8.5) is a drag though neither
    // reaches 8 alone; exactly 8 counts too.
    return std::hypot(now.x() - pressed.x(), now.y() - pressed.y()) >= dragDistance;
}

// Dragging from (400, 300) to (200, 150) in an 800 by 600 scene gives x, y, width and height of
// 0.25 each.
QRectF dragFractions(QPointF start, QPointF current, QSizeF scene) {
    return {std::min(current.x(), start.x()) / scene.width(),
            std::min(current.y(), start.y()) / scene.height(),
            std::abs(current.x() - start.x()) / scene.width(),
            std::abs(current.y() - start.y()) / scene.height()};
}

bool drawsDoor(const QRectF& fractions) {
    // Both sides must pass the limit, so a long thin drag draws no door. In a scene 800 points
    // wide the width must be over 24 points.
    return fractions.width() > smallestDoor && fractions.height() > smallestDoor;
}

ShownBalloon balloonFor(const std::map<std::string, RoomBalloon>& balloons, const Occupant& occupant,
                        Date now, double lifetime, const std::function<bool(const std::string&)>& isBlocked) {
    // Lower-cases the name on each call to match the map's keys; a caller that holds the key uses
    // the other overload.
    return balloonFor(balloons, OutsideText::lowercasedKey(occupant.name), occupant, now, lifetime,
                      isBlocked);
}

ShownBalloon balloonFor(const std::map<std::string, RoomBalloon>& balloons, const std::string& key,
                        const Occupant& occupant, Date now, double lifetime,
                        const std::function<bool(const std::string&)>& isBlocked) {
    const auto entry = balloons.find(key);
    if (entry == balloons.end() || isBlocked(OutsideText::bytes(occupant.name))) {
        return {};
    }
    const RoomBalloon& balloon = entry->second;
    if (balloon.kind != Balloon::Kind::sticky) {
        const double age = std::chrono::duration<double>(now - balloon.at).count();
        // With a lifetime of 8 seconds a balloon still shows at 7.9 and is gone at 8.
        if (age >= lifetime) {
            return {};
        }
    }
    return {.text = balloon.text, .style = balloon.style, .kind = balloon.kind};
}

std::optional<Prop> cover(const Occupant& occupant) {
    if (occupant.props) {
        for (const Prop& prop : *occupant.props) {
            // A prop that doesn't say whether it covers counts as not covering, here and in
            // `around`.
            if (prop.covers.value_or(false)) {
                return prop;
            }
        }
    }
    return std::nullopt;
}

std::vector<Prop> around(const Occupant& occupant) {
    std::vector<Prop> props;
    if (occupant.props) {
        // Leaves out every covering prop, not just the first, so a second one is in neither
        // `cover` nor `around`.
        std::copy_if(occupant.props->begin(), occupant.props->end(), std::back_inserter(props),
                     [](const Prop& prop) { return !prop.covers.value_or(false); });
    }
    return props;
}

QPointF propCentre(const Prop& prop, QPointF avatarCentre) {
    return avatarCentre + QPointF(prop.x * propUnit, prop.y * propUnit);
}

double propEdge(const Prop& prop, double side) {
    // The size is a factor, 1 when missing: a side of 48 at size 1.5 gives an edge of 72.
    return side * prop.size.value_or(1);
}

int spikeCount(QSizeF size) {
    // A 200 by 80 bubble gets 280 / 14 = 20 spikes; a 60 by 40 one would get 7 and is raised to
    // 12.
    return std::max(12, static_cast<int>(std::floor((size.width() + size.height()) / 14)));
}

QPainterPath spikyBalloon(const QRectF& rect) {
    // Two points a spike, tip then notch. The even count keeps them alternating where the outline
    // closes, from the last notch back to the first tip at the right edge.
    const int points = 2 * spikeCount(rect.size());
    const QPointF centre = rect.center();
    QPainterPath path;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * i / points;
        const double reach = i % 2 == 0 ? 1.0 : 0.82;
        const QPointF point(centre.x() + rect.width() / 2 * reach * std::cos(angle),
                            centre.y() + rect.height() / 2 * reach * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace velmorin::SceneGeometry
