#pragma once
// The painting parts of a room's scene, drawn by the one scene widget rather than a widget each: a
// door, a worn prop and the props around an avatar, an avatar with its name, and a speech balloon.
// Their sizes come from the scene's arithmetic (scene_geometry.hpp).
#include "app/rooms/scene_geometry.hpp"
#include "clientkit/pictures/remote_images.hpp"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmorin {

class PictureRequests;

// The pictures of worn props: only those the one remote-picture rule allows are asked for; a refused
// or failed address draws the emoji, as one still loading does.
class PropPictures {
public:
    PropPictures(RemoteImages& cache, PictureRequests& requests) : cache_(cache), requests_(requests) {}
    // The picture when it is here; a picture address that parses means a square, even without it.
    std::optional<QUrl> address(const Prop& prop) const;
    QImage picture(const Prop& prop);

private:
    RemoteImages& cache_;
    PictureRequests& requests_;
};

namespace DoorView {
inline constexpr double cornerRadius = 6;
// The label's words, and the tooltip: "To " and the target while not editing.
std::string label(const Door& door);
std::string tooltip(const Door& door, bool editing);
struct Look {
    double fillOpacity;
    // Gold and dashed while editing; white otherwise.
    bool dashedGold;
    double outlineOpacity;
    double outlineWidth;

    bool operator==(const Look&) const = default;
};
Look look(bool editing, bool hovering);
void paint(QPainter& painter, const Door& door, const QRectF& frame, bool editing, bool hovering, const QColor& gold);
} // namespace DoorView

namespace PropImage {
// Draws the prop centred on `centre`: its picture fitted into a d × d square, or its emoji.
void paint(QPainter& painter, const Prop& prop, double side, QPointF centre, PropPictures& pictures);
} // namespace PropImage

namespace PropsView {
void paint(QPainter& painter, const std::vector<Prop>& props, QPointF centre, PropPictures& pictures);
} // namespace PropsView

namespace AvatarView {
inline constexpr double labelGap = 2;
// The avatar block's and the label's rectangles, the whole column centred on the occupant's point.
struct Layout {
    QRectF block;
    QRectF label;
};
Layout layout(const Occupant& occupant, QPointF centre);
void paint(QPainter& painter, const Occupant& occupant, bool isMe, QPointF centre, PropPictures& pictures,
           const QColor& gold);
} // namespace AvatarView

namespace BalloonView {
struct Settings {
    bool emoticons = true;
    bool showStyles = true;
};
struct Padding {
    double horizontal;
    double vertical;
};
Padding padding(Balloon::Kind kind);
// The displayed text of a message: an emote as "_action_" with its style moved onto it.
struct Shown {
    std::string text;
    std::optional<TextStyle> style;
};
Shown shown(const std::string& text, const std::optional<TextStyle>& style);
// The text laid out to the box's width, at most four lines.
std::unique_ptr<QTextDocument> document(const SceneGeometry::ShownBalloon& balloon, const Settings& settings);
// The bubble's rectangle (text and padding) standing at the bottom centre of the box; a thought keeps
// 14 points below for its trail.
QRectF bubble(const QRectF& box, QSizeF text, Balloon::Kind kind);
// `appear` runs from 0 (gone) to 1 (shown): the balloon fades in and grows from half its size.
void paint(QPainter& painter, const SceneGeometry::ShownBalloon& balloon, const QRectF& box, const Settings& settings,
           double appear);
} // namespace BalloonView

} // namespace velmorin
