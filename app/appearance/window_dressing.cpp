#include "app/appearance/window_dressing.hpp"

#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/widgets/text/plain_text.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

namespace velmorin::WindowDressing {
namespace {

constexpr const char* wornProperty = "wearsTheLook";

// The look on one window, given again on every change of look. Its ground is filled with the palette's
// window colour by the window system; a skin's surface is painted over it before the window draws.
class Dressed : public QObject {
public:
    explicit Dressed(QWidget& window) : QObject(&window), window_(window) {
        // Before the window has colours of its own, as the frame does.
        SkinDressing::textInk(window, SkinSurfaceKind::window);
        connect(&LookSource::shared(), &LookSource::changed, this, &Dressed::apply);
        window.installEventFilter(this);
        apply();
    }

private:
    void apply() {
        const QFont before = window_.font();
        dressing_ = ColorwayDressing::wear(window_);
        // An alert measures, cuts and wraps its words, and sizes itself to them, in the face it has as
        // it is given them and as it is shown: in a new face it does all of it again.
        if (auto* alert = qobject_cast<QMessageBox*>(&window_);
            alert != nullptr && window_.font() != before) {
            PlainText::layOutAgain(*alert);
        }
        window_.update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint &&
            dressing_.background == ColorwayDressing::Background::skinSurface) {
            QPainter painter(&window_);
            ColorwayDressing::paintGround(painter, window_.rect(), window_.palette(), dressing_);
        }
        return false;
    }

    QWidget& window_;
    ColorwayDressing dressing_;
};

class Dresser : public QObject {
public:
    using QObject::QObject;

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto& widget = static_cast<QWidget&>(*watched);
            if (dressable(widget) && !wearsTheLook(widget)) {
                dress(widget);
            }
        }
        return false;
    }
};

} // namespace

void install() {
    static Dresser* dresser = nullptr;
    if (dresser == nullptr) {
        dresser = new Dresser(qApp);
        qApp->installEventFilter(dresser);
    }
}

void dress(QWidget& window) {
    if (wearsTheLook(window)) {
        return;
    }
    window.setProperty(wornProperty, true);
    new Dressed(window);
}

void markFramed(QWidget& window) {
    window.setProperty(wornProperty, true);
}

void dressMenus(QMenuBar& bar) {
    dress(bar);
    for (const QAction* action : bar.actions()) {
        if (QMenu* menu = action->menu()) {
            dress(*menu);
        }
    }
}

bool drawnByTheStyle(const QWidget& popup) {
    return qobject_cast<const QMenu*>(&popup) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&popup) != nullptr ||
           qobject_cast<const QComboBox*>(popup.parentWidget()) != nullptr;
}

bool dressable(const QWidget& window) {
    if (!window.isWindow()) {
        return false;
    }
    const Qt::WindowType type = window.windowType();
    // A panel that pops up holds widgets as a sheet does (the avatar picker, the lock's details), whatever
    // class it is made of.
    return type == Qt::Dialog || type == Qt::Sheet || (type == Qt::Popup && !drawnByTheStyle(window));
}

bool wearsTheLook(const QWidget& window) {
    return window.property(wornProperty).toBool();
}

} // namespace velmorin::WindowDressing
