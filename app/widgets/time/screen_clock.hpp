#pragma once
// The one clock every time on screen is counted from, and the one ticker that moves them: a label that
// says "5 minutes ago" or "Trying again in 12s" is made from the clock when it is shown and again at each
// tick of its cadence, and a list that draws its times as it paints is repainted then; the ticker runs
// only while something shown follows it. Tests and the switch check hold the clock still.
#include "clientkit/session/records/date.hpp"

#include <QDateTime>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace velmorin::ScreenClock {

using Clock = std::function<Date()>;

// The app's clock: the system's, unless something holds another in its place.
Date now();

// The same moment as Qt's, in UTC, for the rules that take one.
QDateTime dateTime();

// Puts `clock` in place of the app's while it lives; the one before comes back after.
class Held {
public:
    explicit Held(Clock clock);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Clock before_;
};

// How often what a text says can change: once a second for a countdown, once a minute for "5 min ago".
enum class Cadence { second, minute };

// The label shows `text` of the moment `clock` gives (the app's when absent), made now, whenever it is
// shown, and at every tick while it is shown. A later call for the same label replaces the rule.
void follow(QLabel& label, Cadence cadence, std::function<QString(Date now)> text, Clock clock = {});
// The same for any widget: `refresh` runs when it is shown and at every tick while it is (the owner
// shows the first state itself). A list that draws its times as it paints passes its viewport's update.
void follow(QWidget& widget, Cadence cadence, std::function<void()> refresh);

// Runs the widget's rule now, shown or not (what it shows changed with something other than the time).
void refresh(QWidget& widget);

// What the ticker does at a tick of the cadence, now (tests move the clock, then tick).
void tick(Cadence cadence);
// Whether the ticker of the cadence runs: only while a follower is shown.
bool ticking(Cadence cadence);

} // namespace velmorin::ScreenClock
