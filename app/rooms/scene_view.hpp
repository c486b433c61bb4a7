#pragma once
// One room drawn as a scene: its backdrop, doors, the avatars of the people in it with what they wear,
// and their balloons, painted by one widget over the room's backdrop. A click on the floor asks to
// move there, a click on a door hands the door over, and while doors are edited a drag draws a new
// door's rectangle. The scene is rebuilt once a second from when it is made, which takes down
// balloons that have grown old; the clock and the tick come from its owner, so tests can run them.
#include "app/rooms/scene_painting.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/records/date.hpp"
#include "clientkit/session/records/joined_room.hpp"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velmorin {

class PictureRequests;
class RoomBackdrop;

class SceneView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        // The spot clicked, as fractions of the scene.
        std::function<void(double x, double y)> onMove;
        std::function<void(const Door& door)> onDoor;
        // A new door's rectangle, in fractions.
        std::function<void(const QRectF& rect)> onDraw;
    };
    struct Clock {
        Timers& timers;
        std::function<Date()> now;
    };
    static constexpr double moveSeconds = 0.35;
    static constexpr double balloonSeconds = 0.25;

    SceneView(const JoinedRoom& room, std::string me, Clock clock, Actions actions, QWidget* parent = nullptr,
              RemoteImages& cache = RemoteImages::shared());
    ~SceneView() override;

    // The room as the session holds it now; only its description, people and balloons are kept.
    void setRoom(const JoinedRoom& room);
    // Only the person under `key` (arrived, left or changed) and their balloon, as the room holds them now.
    void setPerson(const JoinedRoom& room, const std::string& key);
    void setMe(std::string me);
    void setEditingDoors(bool editing);
    bool editingDoors() const { return editingDoors_; }
    // Whose balloons are not shown (the blocked).
    void setHidden(std::function<bool(const std::string& name)> hidden);
    void setBalloonSettings(BalloonView::Settings settings);
    void setBalloonLifetime(double seconds) { lifetime_ = seconds; }

    // The door rectangle being drawn, in fractions.
    const std::optional<QRectF>& drawing() const { return drawing_; }
    // What the occupant's balloon shows as of the last tick or change.
    SceneGeometry::ShownBalloon balloonOf(const std::string& name) const;
    // Where the occupant's avatar is drawn now (it glides to a new place).
    QPointF drawnPoint(const std::string& name) const;
    // The door under a point, topmost first.
    std::optional<Door> doorAt(QPointF point) const;
    // Paints everything over the backdrop (pictures and tests).
    void paintScene(QPainter& painter);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Layer;
    struct Motion {
        QPointF from;
        QPointF to;
        double start = -1;
    };
    struct Fade {
        bool shown = false;
        double start = -1;
    };

    void tick();
    // Chooses every balloon for the moment `now_` and starts the fades of those that came or went;
    // whether any balloon came, went or changed its words.
    bool chooseBalloons();
    // The same for one occupant; whether their balloon came, went or changed its words.
    bool chooseBalloon(const std::string& key, const Occupant& occupant);
    // Forgets what is kept for drawing someone no longer in the room.
    void forgetPerson(const std::string& key);
    // Takes a person's record as drawn and made ready to paint; one whose place changed glides there
    // from wherever they are drawn now, so a second step mid-glide does not jump.
    void place(const std::string& key, const Occupant& occupant);
    void updateHover(QPointF point);
    // drawnPoint for an occupant by its key in the room: a long name isn't lower-cased at every paint.
    QPointF pointOf(const std::string& key) const;
    double seconds() const;
    // The eased fraction of an animation that started at `start` and lasts `length` seconds.
    double progress(double start, double length) const;
    void animate();

    Clock clock_;
    Actions actions_;
    RoomInfo info_;
    std::map<std::string, Occupant> occupants_;
    // Each occupant as painted (AvatarView::drawnForm), made again only when their record changes.
    std::map<std::string, Occupant> drawn_;
    std::map<std::string, RoomBalloon> balloons_;
    std::string me_;
    bool editingDoors_ = false;
    double lifetime_ = SceneGeometry::balloonLifetime;
    std::function<bool(const std::string&)> hidden_;
    BalloonView::Settings settings_;
    Date now_;
    std::map<std::string, SceneGeometry::ShownBalloon> shown_;
    std::map<std::string, BalloonView::Laid> laid_;
    // Each occupant's drawing and balloon, kept between redraws.
    std::map<std::string, KeptPicture> keptAvatars_;
    std::map<std::string, KeptPicture> keptBalloons_;
    std::map<std::string, Motion> motions_;
    std::map<std::string, Fade> fades_;
    std::optional<QRectF> drawing_;
    std::optional<QPointF> pressed_;
    bool dragging_ = false;
    std::optional<std::size_t> hovered_;

    RemoteImages& cache_;
    std::unique_ptr<PictureRequests> requests_;
    std::unique_ptr<PropPictures> pictures_;
    std::unique_ptr<Timer> tick_;
    QElapsedTimer elapsed_;
    QTimer frames_;
    RoomBackdrop* backdrop_;
    Layer* layer_;
};

} // namespace velmorin
