#pragma once
// Where things stand on a room's scene and how the member's gestures read, as plain arithmetic: every
// position in the room's records is a fraction of the scene's size, except a balloon's offsets and the
// props' places, which are points.
#include "clientkit/session/records/joined_room.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/prop.hpp"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::SceneGeometry {

inline constexpr double balloonWidth = 200;
inline constexpr double balloonHeight = 120;
// The balloon box's centre stands this far above the speaker's point.
inline constexpr double balloonRise = 90;
inline constexpr double dragDistance = 8;
inline constexpr double smallestDoor = 0.03;
inline constexpr double balloonLifetime = 8;
inline constexpr double propUnit = 26;
inline constexpr double propSide = 30;
inline constexpr double coverSide = 48;
inline constexpr double avatarPointSize = 40;

QPointF occupantPoint(const Occupant& occupant, QSizeF scene);
QRectF balloonBox(const Occupant& occupant, QSizeF scene);
QRectF doorRect(const Door& door, QSizeF scene);
// A rectangle in fractions, in points.
QRectF inPoints(const QRectF& fractions, QSizeF scene);
QPointF clickFraction(QPointF point, QSizeF scene);
// Whether the pointer went far enough from where it was pressed to make a drag.
bool isDrag(QPointF pressed, QPointF now);
// The rectangle between the drag's start and its current point, in fractions, whichever way it went.
QRectF dragFractions(QPointF start, QPointF current, QSizeF scene);
bool drawsDoor(const QRectF& fractions);

// What an occupant's balloon shows at a moment: nothing when there is no balloon, it is too old
// (a sticky note never is), or the speaker is blocked.
struct ShownBalloon {
    std::optional<std::string> text;
    std::optional<TextStyle> style;
    Balloon::Kind kind = Balloon::Kind::say;

    bool operator==(const ShownBalloon&) const = default;
};
ShownBalloon balloonFor(const std::map<std::string, RoomBalloon>& balloons, const Occupant& occupant,
                        Date now, double lifetime, const std::function<bool(const std::string&)>& isBlocked);
// The same for an occupant by its key in the room (its name lower-cased), which the scene holds already.
ShownBalloon balloonFor(const std::map<std::string, RoomBalloon>& balloons, const std::string& key,
                        const Occupant& occupant, Date now, double lifetime,
                        const std::function<bool(const std::string&)>& isBlocked);

// The first covering prop, drawn in place of the avatar; the props drawn around it.
std::optional<Prop> cover(const Occupant& occupant);
std::vector<Prop> around(const Occupant& occupant);
// A worn prop's centre from the avatar's centre, and its drawn edge at a side.
QPointF propCentre(const Prop& prop, QPointF avatarCentre);
double propEdge(const Prop& prop, double side);
// The emoji that stands for a prop's picture.
inline double placeholderPointSize(double edge) {
    return 0.73 * edge;
}

// The shout's outline: max(12, ⌊(w + h) ÷ 14⌋) spikes touching the inscribed ellipse, notches at 82 %.
int spikeCount(QSizeF size);
QPainterPath spikyBalloon(const QRectF& rect);

} // namespace velmorin::SceneGeometry
