/*
 * Draws one room's scene and turns the mouse into actions. The backdrop lies underneath and one
 * transparent layer above it paints doors, avatars and balloons through paintScene(). New records
 * come in through setRoom() or setPerson(), are cut to the drawing limits and kept in maps that
 * share one key per person; the paint code reads those maps. A one-second tick rechecks which
 * balloons are due, while a faster frame timer runs during moves and fades. Positions are kept as
 * fractions of the scene, so a resize needs no recalculation of them.
 */
#include "app/rooms/scene_view.hpp"

#include "app/appearance/theme.hpp"
#include "app/rooms/room_backdrop.hpp"
#include "app/rooms/room_bounds.hpp"
#include "app/widgets/pictures/picture_requests.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace velmorin {

// The painted part of the scene, over the backdrop; the scene itself takes every click.
class SceneView::Layer : public QWidget {
public:
    explicit Layer(SceneView& scene) : QWidget(&scene), scene_(scene) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without this Qt could fill the layer's background before painting, which would cover the
        // backdrop below it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        scene_.paintScene(painter);
    }

private:
    SceneView& scene_;
};

SceneView::SceneView(const JoinedRoom& room, std::string me, Clock clock, Actions actions, QWidget* parent,
                     RemoteImages& cache)
    : QWidget(parent), clock_(std::move(clock)), actions_(std::move(actions)),
      info_(RoomBounds::drawn(room.info)), occupants_(RoomBounds::drawn(room.occupants)),
      balloons_(RoomBounds::drawn(room.balloons)), me_(std::move(me)),
      hidden_([](const std::string&) { return false; }), now_(clock_.now()), cache_(cache),
      requests_(std::make_unique<PictureRequests>(cache)),
      pictures_(std::make_unique<PropPictures>(cache, *requests_)), tick_(clock_.timers.make()),
      backdrop_(new RoomBackdrop(room.info, this, cache)), layer_(new Layer(*this)) {
    setObjectName(QStringLiteral("sceneView"));
    // Qt otherwise sends move events only while a button is held, and doors could not light up
    // under a plain hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    backdrop_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing drawn beyond the scene's edges.
    layer_->raise();
    // Has to run before chooseBalloons() below, which stamps fades with seconds().
    elapsed_.start();
    // A picture that arrives late replaces its emoji at the next paint, so the layer is asked for
    // one.
    connect(requests_.get(), &PictureRequests::arrived, layer_, qOverload<>(&QWidget::update));
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &SceneView::animate);
    for (const auto& [key, occupant] : occupants_) {
        drawn_.emplace(key, AvatarView::drawnForm(occupant, *pictures_));
    }
    chooseBalloons();
    // Balloons that were up before the scene was made are up without a fade.
    for (auto& [name, fade] : fades_) {
        // A negative start reads as finished in progress() and is not counted as fading in
        // animate(), so the first paint shows the balloon whole.
        fade.start = -1;
    }
    tick_->start(std::chrono::seconds(1), [this] { tick(); });
}

SceneView::~SceneView() = default;

void SceneView::tick() {
    now_ = clock_.now();
    // Most seconds nothing comes or goes: the scene is then left as it is.
    if (chooseBalloons()) {
        layer_->update();
    }
    // Each run arms the next one; leaving this out would end the balloon checks after a single
    // tick.
    tick_->start(std::chrono::seconds(1), [this] { tick(); });
}

double SceneView::seconds() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
}

// The eased share, from 0 to 1, of a change that began at `start`. With start 10, length 0.4 and
// the time at 10.1, a quarter has passed and the easing gives 2 × 0.25² = 0.125. A negative start
// means already finished.
double SceneView::progress(double start, double length) const {
    if (start < 0) {
        return 1;
    }
    const double done = std::clamp((seconds() - start) / length, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(done);
}

void SceneView::animate() {
    const bool moving = std::any_of(motions_.begin(), motions_.end(), [&](const auto& entry) {
        return entry.second.start >= 0 && seconds() - entry.second.start < moveSeconds;
    });
    const bool fading = std::any_of(fades_.begin(), fades_.end(), [&](const auto& entry) {
        return entry.second.start >= 0 && seconds() - entry.second.start < balloonSeconds;
    });
    if (!moving && !fading) {
        // The update below still runs after the timer stops, so the last frame is painted with
        // every change at its end and not slightly short of it.
        frames_.stop();
    }
    layer_->update();
}

void SceneView::setRoom(const JoinedRoom& given) {
    // Only what the scene's limits allow is drawn, and everything below reads the cut copy.
    const RoomInfo info = RoomBounds::drawn(given.info);
    if (info != info_) {
        backdrop_->setInfo(info);
    }
    info_ = info;
    // A person whose record is as before is kept as drawn; only a newcomer or a change is copied and
    // made ready to paint, so that one arrival costs one person's texts, not everyone's.
    std::vector<std::string> gone;
    // The keys are collected first because forgetPerson() erases from occupants_, which would
    // invalidate the iterator of this loop.
    for (const auto& [key, occupant] : occupants_) {
        if (!given.occupants.contains(key)) {
            gone.push_back(key);
        }
    }
    for (const std::string& key : gone) {
        forgetPerson(key);
    }
    for (const auto& [key, occupant] : given.occupants) {
        const auto before = occupants_.find(key);
        if (before == occupants_.end() || !drawn_.contains(key) || !(before->second == occupant)) {
            place(key, occupant);
        }
    }
    balloons_ = RoomBounds::drawn(given.balloons);
    // chooseBalloons() judges balloons against now_, so the time is refreshed before it runs, and
    // the balloons are replaced before that.
    now_ = clock_.now();
    chooseBalloons();
    layer_->update();
}

// Updates one person without walking through the others. The balloon goes in first because
// chooseBalloon() reads balloons_, and place() runs before it so that occupants_ holds the cut
// record it is given.
void SceneView::setPerson(const JoinedRoom& given, const std::string& key) {
    const auto occupant = given.occupants.find(key);
    const auto balloon = given.balloons.find(key);
    if (balloon != given.balloons.end()) {
        balloons_.insert_or_assign(key, RoomBounds::drawn(balloon->second));
    } else {
        balloons_.erase(key);
    }
    now_ = clock_.now();
    if (occupant == given.occupants.end()) {
        forgetPerson(key);
    } else {
        place(key, occupant->second);
        chooseBalloon(key, occupants_.at(key));
    }
    layer_->update();
}

// Drops the person's drawing state at once, with no fade for their balloon. `key` must not refer
// to a key inside one of these maps, since the first erase could destroy the string that the later
// ones still need.
void SceneView::forgetPerson(const std::string& key) {
    occupants_.erase(key);
    drawn_.erase(key);
    motions_.erase(key);
    fades_.erase(key);
    shown_.erase(key);
    laid_.erase(key);
    keptBalloons_.erase(key);
    keptAvatars_.erase(key);
}

// Stores the cut record and its paintable form, and starts a move if a known person's position
// changed. A newcomer has no earlier position and appears in place.
void SceneView::place(const std::string& key, const Occupant& occupant) {
    Occupant placed = RoomBounds::drawn(occupant);
    if (const auto before = occupants_.find(key);
        before != occupants_.end() && (before->second.x != placed.x || before->second.y != placed.y)) {
        const QSizeF area = size();
        // Read before motions_ and occupants_ are overwritten, so someone redirected halfway sets
        // off from where they are drawn now. In an 800 × 600 scene a point at (200, 150) becomes
        // the fraction (0.25, 0.25); the floor of 1 avoids dividing by zero in a scene without
        // size.
        const QPointF from = pointOf(key);
        motions_[key] = Motion{
            .from = QPointF(from.x() / std::max(1.0, area.width()), from.y() / std::max(1.0, area.height())),
            .to = QPointF(placed.x, placed.y),
            .start = seconds()};
        frames_.start();
    }
    drawn_.insert_or_assign(key, AvatarView::drawnForm(placed, *pictures_));
    occupants_.insert_or_assign(key, std::move(placed));
}

void SceneView::setMe(std::string me) {
    me_ = std::move(me);
    layer_->update();
}

void SceneView::setEditingDoors(bool editing) {
    editingDoors_ = editing;
    // Hover otherwise changes with mouse events, so the door under a resting cursor is looked up
    // here.
    updateHover(mapFromGlobal(QCursor::pos()));
    layer_->update();
}

void SceneView::setHidden(std::function<bool(const std::string&)> hidden) {
    hidden_ = std::move(hidden);
    // The hiding rule takes part in choosing balloons, so one that becomes hidden starts to fade
    // out now and not at the next tick.
    chooseBalloons();
    layer_->update();
}

void SceneView::setBalloonSettings(BalloonView::Settings settings) {
    settings_ = settings;
    // The layouts need no clearing here: paintScene() compares each with the settings and lays out
    // afresh those that differ.
    layer_->update();
}

// Decides whether this person's balloon is up and returns whether anything visible changed. New
// words in a balloon already showing are swapped in place; a fade starts only when it comes or
// goes.
bool SceneView::chooseBalloon(const std::string& key, const Occupant& occupant) {
    bool changed = false;
    const SceneGeometry::ShownBalloon balloon =
        SceneGeometry::balloonFor(balloons_, key, occupant, now_, lifetime_, hidden_);
    const bool showing = balloon.text.has_value();
    // A balloon going away keeps its words while it fades.
    if (showing) {
        SceneGeometry::ShownBalloon& kept = shown_[key];
        changed = kept != balloon;
        kept = balloon;
    }
    Fade& fade = fades_[key];
    if (fade.shown != showing) {
        fade = Fade{.shown = showing, .start = seconds()};
        frames_.start();
        changed = true;
    }
    return changed;
}

bool SceneView::chooseBalloons() {
    bool changed = false;
    for (const auto& [key, occupant] : occupants_) {
        // The call stands before the `||` so that it runs for everyone; the other way round, the
        // first change would skip the people after it.
        changed = chooseBalloon(key, occupant) || changed;
    }
    std::erase_if(fades_, [&](const auto& entry) { return !occupants_.contains(entry.first); });
    std::erase_if(shown_, [&](const auto& entry) { return !occupants_.contains(entry.first); });
    // Layouts and kept pictures follow shown_, so these come after shown_ itself has been pruned.
    std::erase_if(laid_, [&](const auto& entry) { return !shown_.contains(entry.first); });
    std::erase_if(keptBalloons_, [&](const auto& entry) { return !shown_.contains(entry.first); });
    std::erase_if(keptAvatars_, [&](const auto& entry) { return !occupants_.contains(entry.first); });
    return changed;
}

// Gives an empty balloon for one that is fading out, even though its words are still in shown_ for
// painting.
SceneGeometry::ShownBalloon SceneView::balloonOf(const std::string& name) const {
    const std::string key = unicode::lowercased(name);
    const auto fade = fades_.find(key);
    const auto balloon = shown_.find(key);
    if (fade == fades_.end() || !fade->second.shown || balloon == shown_.end()) {
        return {};
    }
    return balloon->second;
}

QPointF SceneView::drawnPoint(const std::string& name) const {
    return pointOf(unicode::lowercased(name));
}

// Where the person is drawn at this moment. Halfway through a move from fraction 0.25 to 0.75 the
// easing gives 0.5, so x is 0.5 × 800 = 400 in a scene 800 wide. A finished motion stays in the
// map and yields its end point.
QPointF SceneView::pointOf(const std::string& key) const {
    const auto occupant = occupants_.find(key);
    if (occupant == occupants_.end()) {
        return {};
    }
    const QPointF target = SceneGeometry::occupantPoint(occupant->second, size());
    const auto motion = motions_.find(key);
    if (motion == motions_.end()) {
        return target;
    }
    const double done = progress(motion->second.start, moveSeconds);
    const QPointF fraction = motion->second.from + (motion->second.to - motion->second.from) * done;
    return {fraction.x() * width(), fraction.y() * height()};
}

std::optional<Door> SceneView::doorAt(QPointF point) const {
    const std::vector<Door> doors = info_.doors.value_or(std::vector<Door>{});
    // Searched from the back because later doors are painted over earlier ones: where two overlap,
    // the one on top is found.
    for (auto door = doors.rbegin(); door != doors.rend(); ++door) {
        if (SceneGeometry::doorRect(*door, size()).contains(point)) {
            return *door;
        }
    }
    return std::nullopt;
}

void SceneView::paintScene(QPainter& painter) {
    painter.setClipRect(rect());
    const QColor gold = Theme::current().gold();
    const std::vector<Door> doors = info_.doors.value_or(std::vector<Door>{});
    for (std::size_t i = 0; i < doors.size(); ++i) {
        DoorView::paint(painter, doors[i], SceneGeometry::doorRect(doors[i], size()), rect(), editingDoors_,
                        hovered_ == i, gold);
    }
    if (drawing_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen dashed(gold, 2);
        // Qt counts dash lengths in pen widths, so with a pen of 2 these are dashes of 5 and gaps
        // of 3.
        dashed.setDashPattern({2.5, 1.5});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // Drawn in by 1, half the pen's width, so that the stroke's outer edge meets the rectangle
        // and does not spill past it.
        painter.drawRoundedRect(SceneGeometry::inPoints(*drawing_, size()).adjusted(1, 1, -1, -1), 5, 5);
        painter.restore();
    }
    const std::string me = unicode::lowercased(me_);
    for (const auto& [key, occupant] : drawn_) {
        AvatarView::paint(painter, keptAvatars_[key], occupant, key == me, pointOf(key), rect(), *pictures_,
                          gold);
    }
    // A second pass, after the avatars, so that no avatar covers a balloon.
    for (const auto& [key, occupant] : occupants_) {
        const auto fade = fades_.find(key);
        const auto balloon = shown_.find(key);
        if (fade == fades_.end() || balloon == shown_.end()) {
            continue;
        }
        const double eased = progress(fade->second.start, balloonSeconds);
        // A balloon going away runs the same easing backwards: at 0.125 eased it still appears at
        // 0.875.
        const double appear = fade->second.shown ? eased : 1 - eased;
        const QPointF point = pointOf(key);
        const QRectF box(point.x() - SceneGeometry::balloonWidth / 2,
                         point.y() - SceneGeometry::balloonRise - SceneGeometry::balloonHeight / 2,
                         SceneGeometry::balloonWidth, SceneGeometry::balloonHeight);
        if (!balloon->second.text || appear <= 0) {
            continue;
        }
        auto laid = laid_.find(key);
        if (laid == laid_.end() || !laid->second.shows(balloon->second, settings_)) {
            // try_emplace() leaves an existing entry alone, so the outdated layout has to be
            // erased first.
            laid_.erase(key);
            laid = laid_.try_emplace(key, balloon->second, settings_).first;
        }
        BalloonView::paint(painter, keptBalloons_[key], laid->second, box, appear);
    }
}

void SceneView::resizeEvent(QResizeEvent*) {
    backdrop_->setGeometry(rect());
    layer_->setGeometry(rect());
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = event->position();
    dragging_ = false;
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
    updateHover(event->position());
    if (!pressed_) {
        return;
    }
    if (!dragging_ && SceneGeometry::isDrag(*pressed_, event->position())) {
        // Stays set until release, so a drag that returns to its starting point does not turn into
        // a click.
        dragging_ = true;
    }
    if (dragging_ && editingDoors_) {
        drawing_ = SceneGeometry::dragFractions(*pressed_, event->position(), size());
        layer_->update();
    }
}

void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    const QPointF point = event->position();
    const bool dragged = dragging_;
    pressed_.reset();
    dragging_ = false;
    if (dragged) {
        // Copied before the reset, since the rectangle is still needed for the action. A drag
        // outside door editing leaves it empty and triggers nothing.
        const std::optional<QRectF> drawn = drawing_;
        drawing_.reset();
        layer_->update();
        if (drawn && SceneGeometry::drawsDoor(*drawn) && actions_.onDraw) {
            actions_.onDraw(*drawn);
        }
        return;
    }
    // A door takes the click before a move is considered, also while editing; a click on free
    // floor moves the user only when not editing.
    if (const std::optional<Door> door = doorAt(point)) {
        if (actions_.onDoor) {
            actions_.onDoor(*door);
        }
        return;
    }
    if (!editingDoors_ && actions_.onMove && width() > 0 && height() > 0) {
        const QPointF fraction = SceneGeometry::clickFraction(point, size());
        actions_.onMove(fraction.x(), fraction.y());
    }
}

void SceneView::leaveEvent(QEvent*) {
    if (hovered_) {
        hovered_.reset();
        layer_->update();
    }
}

void SceneView::updateHover(QPointF point) {
    std::optional<std::size_t> over;
    const std::vector<Door> doors = info_.doors.value_or(std::vector<Door>{});
    // Same order as doorAt(), topmost first. The test reads i before lowering it, so three doors
    // give 2, 1, 0 and an empty list ends at once without the unsigned index wrapping round.
    for (std::size_t i = doors.size(); i-- > 0;) {
        if (SceneGeometry::doorRect(doors[i], size()).contains(point)) {
            over = i;
            break;
        }
    }
    if (over != hovered_) {
        hovered_ = over;
        layer_->update();
    }
}

bool SceneView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<Door> door = doorAt(help->pos())) {
            PlainByDefault::showTip(help->globalPos(), qs(DoorView::tooltip(*door, editingDoors_)), this);
        } else {
            QToolTip::hideText();
        }
        // Marks the event as handled, so QWidget does not go on to process the tooltip itself.
        return true;
    }
    return QWidget::event(event);
}

} // namespace velmorin
