#pragma once
// The painting parts of a room's scene, drawn by the one scene widget rather than a widget each: a
// door, a worn prop and the props around an avatar, an avatar with its name, and a speech balloon.
// Their sizes come from the scene's arithmetic (scene_geometry.hpp).
#include "app/rooms/scene_geometry.hpp"
#include "clientkit/pictures/remote_images.hpp"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    // The scene asks for each worn prop's address several times at every paint: a long address is
    // parsed once, not at each. Bounded by what a scene wears, and let go past it.
    static constexpr std::size_t mostAddressesKept = 128;
    // Hashed by the address's length and ends: a long address costs a comparison when found, not a
    // hash of every character at every paint.
    struct EndsHash {
        std::size_t operator()(const std::string& address) const;
    };
    mutable std::unordered_map<std::string, std::optional<QUrl>, EndsHash> parsed_;
    RemoteImages& cache_;
    PictureRequests& requests_;
};

// A drawing kept as a picture in device pixels and drawn again only when what it shows changes. The key
// names what it shows; the painter's scale and where the drawing's anchor falls inside a device pixel
// join it, so the kept picture, put down on whole pixels, matches drawing straight onto the scene.
class KeptPicture {
public:
    // `draw` paints around the anchor it is given; `reach` bounds what it paints, from the anchor.
    void paint(QPainter& painter, const QString& key, QPointF anchor, const QRectF& reach,
               const std::function<void(QPainter&, QPointF anchor)>& draw);

private:
    QString key_;
    QPixmap picture_;
    QPoint corner_;
};

namespace DoorView {
inline constexpr double cornerRadius = 6;
// How far the label's top stands above the door's.
inline constexpr double labelRise = 9;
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
// The label stays inside the scene, cut with an ellipsis where the scene is too narrow for it.
void paint(QPainter& painter, const Door& door, const QRectF& frame, const QRectF& scene, bool editing,
           bool hovering, const QColor& gold);
} // namespace DoorView

namespace PropImage {
// Draws the prop centred on `centre`: its picture fitted into a d × d square, or its emoji.
void paint(QPainter& painter, const Prop& prop, double side, QPointF centre, PropPictures& pictures);
// What `paint` covers, and words naming what it shows (its picture as it is now).
QRectF reach(const Prop& prop, double side, QPointF centre);
QString shows(const Prop& prop, PropPictures& pictures);
} // namespace PropImage

namespace PropsView {
void paint(QPainter& painter, const std::vector<Prop>& props, QPointF centre, PropPictures& pictures);
} // namespace PropsView

namespace AvatarView {
inline constexpr double labelGap = 2;
// The avatar block's and the label's rectangles, the whole column centred on the occupant's point.
// An occupant standing inside the scene keeps its name readable: near an edge the label moves in just
// far enough to stay whole, over the avatar if it must, and the block stays where it stands. Without a
// scene (an empty one) nothing moves.
struct Layout {
    QRectF block;
    QRectF label;
};
Layout layout(const Occupant& occupant, QPointF centre, const QRectF& scene);
// The occupant as the scene paints them, made once when their record arrives: the name cut as its label
// shows it, the avatar and the props' emoji to the start an emoji is drawn from, an address that is no
// picture's dropped, and nothing the drawing doesn't read. Painting it draws what painting the record
// would, at a cost that doesn't grow with the length of the texts sent.
Occupant drawnForm(const Occupant& occupant, const PropPictures& pictures);
void paint(QPainter& painter, const Occupant& occupant, bool isMe, QPointF centre, const QRectF& scene,
           PropPictures& pictures, const QColor& gold);
// The same, through a kept picture of the whole occupant: its avatar, shadow or glow, props and label.
void paint(QPainter& painter, KeptPicture& kept, const Occupant& occupant, bool isMe, QPointF centre,
           const QRectF& scene, PropPictures& pictures, const QColor& gold);
} // namespace AvatarView

namespace BalloonView {
struct Settings {
    bool emoticons = true;
    bool showStyles = true;

    bool operator==(const Settings&) const = default;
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
// A balloon's text laid out once and kept by the scene until the words or the settings change: laying
// out is most of a balloon's cost, and the scene draws every balloon again each second.
class Laid {
public:
    Laid(const SceneGeometry::ShownBalloon& balloon, const Settings& settings);
    // Whether it still shows this balloon with these settings in the application's font.
    bool shows(const SceneGeometry::ShownBalloon& balloon, const Settings& settings) const;
    const SceneGeometry::ShownBalloon& balloon() const { return balloon_; }
    QTextDocument& document() const { return *document_; }
    // The laid-out text's size, in whole points.
    QSizeF textSize() const { return textSize_; }
    // Tells this layout from every other one made, as the key of the balloon's kept picture.
    quint64 serial() const { return serial_; }

private:
    quint64 serial_;
    SceneGeometry::ShownBalloon balloon_;
    Settings settings_;
    QString font_;
    std::unique_ptr<QTextDocument> document_;
    QSizeF textSize_;
};
// `appear` runs from 0 (gone) to 1 (shown): the balloon fades in and grows from half its size.
void paint(QPainter& painter, const Laid& laid, const QRectF& box, double appear);
// A balloon fully shown, through a kept picture; one that is fading is drawn straight.
void paint(QPainter& painter, KeptPicture& kept, const Laid& laid, const QRectF& box, double appear);
void paint(QPainter& painter, const SceneGeometry::ShownBalloon& balloon, const QRectF& box,
           const Settings& settings, double appear);
} // namespace BalloonView

} // namespace velmorin
