/*
 * Keeps widgets that show times current. Following a widget gives it a Follower child, which hears
 * the widget's show and hide events and joins or leaves the list of the Ticker for its cadence;
 * each timeout then runs the refresh of the followers on that list. A label's text rule is wrapped
 * into such a refresh and reads its own clock or the process-wide one, which Held swaps for a
 * while. The lists and the clock are plain statics without locks, so all of this belongs on the
 * GUI thread.
 */
#include "app/widgets/time/screen_clock.hpp"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace velmorin::ScreenClock {
namespace {

// An empty function stands for the system clock; now() makes that choice on each call.
Clock& heldClock() {
    static Clock clock;
    return clock;
}

class Follower;

// One timer per cadence, shared by every follower, running while one of them is shown.
class Ticker {
public:
    static Ticker& of(Cadence cadence) {
        // Kept to the end of the process: followers may go after main() returns.
        static Ticker& seconds = *new Ticker(std::chrono::seconds(1));
        static Ticker& minutes = *new Ticker(std::chrono::minutes(1));
        return cadence == Cadence::second ? seconds : minutes;
    }

    // A follower is listed once however often it is shown. A running timer is left alone, since
    // start() would begin its interval again and put off the tick the others wait for.
    void shown(Follower* follower) {
        if (std::find(shown_.begin(), shown_.end(), follower) == shown_.end()) {
            shown_.push_back(follower);
        }
        if (!timer_.isActive()) {
            timer_.start();
        }
    }

    void hidden(Follower* follower) {
        std::erase(shown_, follower);
        if (shown_.empty()) {
            timer_.stop();
        }
    }

    void tick();
    bool running() const { return timer_.isActive(); }

private:
    explicit Ticker(std::chrono::milliseconds interval) {
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    QTimer timer_;
    std::vector<Follower*> shown_;
};

// Lives on the followed widget: hears it shown and hidden, and goes with it.
class Follower : public QObject {
public:
    Follower(QWidget& widget, Cadence cadence, std::function<void()> refresh)
        : QObject(&widget), widget_(widget), cadence_(cadence), refresh_(std::move(refresh)) {
        setObjectName(QStringLiteral("screenClockFollower"));
        widget.installEventFilter(this);
        if (widget.isVisible()) {
            Ticker::of(cadence_).shown(this);
        }
    }
    // Leaves the ticker so that no tick calls a dead follower. It must not use widget_: children
    // are deleted while the widget itself is being destroyed.
    ~Follower() override { Ticker::of(cadence_).hidden(this); }

    void replace(Cadence cadence, std::function<void()> refresh) {
        if (cadence != cadence_) {
            // Leaves the old ticker while cadence_ still names it; the destructor leaves only the
            // current one, so a pointer forgotten here would dangle.
            Ticker::of(cadence_).hidden(this);
            cadence_ = cadence;
            if (widget_.isVisible()) {
                Ticker::of(cadence_).shown(this);
            }
        }
        refresh_ = std::move(refresh);
    }

    void refresh() { refresh_(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Show) {
            // Refreshed on showing, because the next tick may be almost a minute away and the text
            // may date from before the widget was hidden.
            refresh_();
            Ticker::of(cadence_).shown(this);
        } else if (watched == &widget_ && event->type() == QEvent::Hide) {
            Ticker::of(cadence_).hidden(this);
        }
        return false;
    }

private:
    QWidget& widget_;
    Cadence cadence_;
    std::function<void()> refresh_;
};

void Ticker::tick() {
    // A refresh may show or hide another follower: the shown ones are taken first.
    const std::vector<Follower*> now = shown_;
    for (Follower* follower : now) {
        // Looked up again in the live list, by address alone: an earlier refresh may have hidden
        // or destroyed this follower. One that joins during the pass waits for the next tick.
        if (std::find(shown_.begin(), shown_.end(), follower) != shown_.end()) {
            follower->refresh();
        }
    }
}

} // namespace

Date now() {
    return heldClock() ? heldClock()() : std::chrono::system_clock::now();
}

QDateTime dateTime() {
    return QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(now()), Qt::UTC);
}

// Each keeps the clock it displaced, so nested ones must end in reverse order. With A then B,
// ending A first would bring back the system clock while B still lives, and ending B would then
// reinstate A's.
Held::Held(Clock clock) : before_(std::exchange(heldClock(), std::move(clock))) {}
Held::~Held() {
    heldClock() = std::move(before_);
}

// Looks at direct children only, so a follower on a nested widget is not taken for this one's.
// Follower has no Q_OBJECT macro, hence dynamic_cast and not qobject_cast.
static Follower* followerOf(QWidget& widget) {
    for (QObject* child : widget.children()) {
        if (auto* follower = dynamic_cast<Follower*>(child)) {
            return follower;
        }
    }
    return nullptr;
}

void follow(QWidget& widget, Cadence cadence, std::function<void()> refresh) {
    if (Follower* existing = followerOf(widget)) {
        existing->replace(cadence, std::move(refresh));
        return;
    }
    // The widget owns it as its parent. The refresh is not run here.
    new Follower(widget, cadence, std::move(refresh));
}

void refresh(QWidget& widget) {
    if (Follower* follower = followerOf(widget)) {
        follower->refresh();
    }
}

void follow(QLabel& label, Cadence cadence, std::function<QString(Date now)> text, Clock clock) {
    // Holding the label by reference works because the follower that keeps this rule is the
    // label's child and goes with it.
    auto shown = [&label, text = std::move(text), clock = std::move(clock)] {
        const QString made = text(clock ? clock() : now());
        // An unchanged text leaves the label's layout alone.
        if (made != label.text()) {
            label.setText(made);
        }
    };
    shown();
    follow(label, cadence, std::move(shown));
}

void tick(Cadence cadence) {
    Ticker::of(cadence).tick();
}

bool ticking(Cadence cadence) {
    return Ticker::of(cadence).running();
}

} // namespace velmorin::ScreenClock
