#include "app/frame/keyboard_focus.hpp"

#include "app/frame/member_request.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/sheet_beside.hpp"
#include "app/platform/desktop_keys.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace velmorin::KeyboardFocus {
namespace {

bool takesTab(const QWidget& widget, const QWidget& window) {
    return widget.window() == &window && (widget.focusPolicy() & Qt::TabFocus) != 0 && widget.isEnabled() &&
           widget.isVisibleTo(&window);
}

// Whether the window comes up without the keyboard. Qt reads the flag from the platform window once it
// is set, so it is written both ways: a sheet shown again by the member takes the keys as usual.
void setQuiet(QWidget& window, bool quiet) {
    window.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    if (QWindow* handle = window.windowHandle()) {
        handle->setProperty("_q_showWithoutActivating", quiet);
    }
}

// The application's window the member has the keys in, if any.
QWidget* windowWithKeys() {
    const QWindow* keys = QGuiApplication::focusWindow();
    if (keys == nullptr) {
        return nullptr;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [keys](const QWidget* window) { return window->windowHandle() == keys; });
    return found != windows.end() ? *found : nullptr;
}

QWidget* hostOf(const QWidget& sheet) {
    return sheet.parentWidget() != nullptr ? sheet.parentWidget()->window() : nullptr;
}

// What is asked of the window manager for a window it shows without the keys waits until it has the
// window on screen: it stacks and marks a window it manages only, and what is asked as the window is
// shown is lost on a loaded machine (the window manager hasn't taken it yet), with no second asking from
// Qt. A minimized one is in the taskbar, where a mark shows, and is asked at once.
class OnScreen : public QObject {
public:
    OnScreen(QWidget& window, std::function<void(QWidget&)> then)
        : QObject(&window), window_(window), then_(std::move(then)) {
        QWindow* handle = window.windowHandle();
        if (handle != nullptr && !handle->isExposed() && !window.isMinimized()) {
            handle->installEventFilter(this);
            return;
        }
        // On screen already: after this turn, as one that just took the keys says so meanwhile.
        QTimer::singleShot(0, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            run();
        }
        return false;
    }

private:
    void run() {
        deleteLater();
        if (window_.isVisible()) {
            then_(window_);
        }
    }

    QWidget& window_;
    std::function<void(QWidget&)> then_;
};

void whenOnScreen(QWidget& window, std::function<void(QWidget&)> then) {
    new OnScreen(window, std::move(then));
}

// In front of the application's other windows, but never over the one the member types in (unless it
// is a sheet of that window): what the session brings up is in sight and the window with the keys stays
// in sight too, also when many come at once (the windows of the last run). Again once it is on screen,
// as a window manager stacks a window that doesn't take the keys where it likes.
void raiseUnderTheKeys(QWidget& window) {
    const auto raise = [](QWidget& raised) {
        raised.raise();
        QWidget* typing = windowWithKeys();
        if (typing != nullptr && typing != &raised && typing != hostOf(raised) && typing->isVisible()) {
            typing->raise();
        }
    };
    raise(window);
    whenOnScreen(window, [raise](QWidget& shown) {
        if (!shown.isMinimized()) {
            raise(shown);
        }
    });
}

void askForAttention(QWidget& window) {
    whenOnScreen(window, [](QWidget& shown) {
        if (!shown.isActiveWindow()) {
            QApplication::alert(&shown);
            DesktopKeys::markForAttention(shown);
        }
    });
}

// Set on a window's handle once the window system showed it since it was last shown, for
// showOnScreen() and broughtByMember().
constexpr const char* wasOnScreen = "velmorinWasOnScreen";

// Set while the session itself shows a window, for the show rule below.
constexpr const char* showsQuietly = "velmorinShowsQuietly";

// Set while a window the member asked for is shown, to come up without the keys and ask for them once
// it is on screen (takeKeysOnScreen).
constexpr const char* takesKeysOnScreen = "velmorinTakesKeysOnScreen";

// Where the keys are decided for a window the member asked for that is coming on screen: it takes them
// only if this program still has them, or no window has, at the instant it is there. Else the member
// has moved on to another program, and it only asks for attention.
void takeKeysOnScreen(QWidget& window) {
    whenOnScreen(window, [](QWidget& shown) {
        if (shown.isActiveWindow()) {
            return;
        }
        if (DesktopKeys::holder() == DesktopKeys::Holder::anotherProgram) {
            QApplication::alert(&shown);
            return;
        }
        shown.raise();
        shown.activateWindow();
    });
}

// Set on a sheet the session put up, for the key guard below.
constexpr const char* unaskedSheet = "velmorinUnasked";

bool isSheet(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Dialog || type == Qt::Sheet);
}

// When the member last pressed a key anywhere in the application.
QElapsedTimer& lastKeyPress() {
    static QElapsedTimer pressed;
    return pressed;
}

// When a window was last asked for by the member: a sheet that closes as it opens one (Return on
// "Create" opening the chat) leaves the keys to that window.
QElapsedTimer& lastWindowAskedFor() {
    static QElapsedTimer asked;
    return asked;
}

bool windowJustAskedFor() {
    constexpr int justNowMs = 500;
    const QElapsedTimer& asked = lastWindowAskedFor();
    return asked.isValid() && asked.elapsed() < justNowMs;
}

// Which window the member last asked for, and how many times they asked for one.
QPointer<QWidget>& windowAskedFor() {
    static QPointer<QWidget> asked;
    return asked;
}
unsigned& windowsAskedFor() {
    static unsigned asks = 0;
    return asks;
}

// The member asked for a window other than this one while the closing sheet had the keys (its answer
// opening a chat, say): that window gets them, not this one. Asking for the window itself (going back
// to the list, then to its sheet) leaves the keys to come back to it; a window asked for before the
// sheet took the keys is not where its answer goes, however soon after it closes.
bool anotherWindowAskedForSince(unsigned asks, const QWidget& window) {
    const QWidget* asked = windowAskedFor();
    return windowsAskedFor() != asks && asked != nullptr && asked != &window && asked->isVisible();
}

// Another sheet or alert is up on the same window: a window shows one at a time.
bool hostShowsAnother(const QWidget& host, const QWidget& sheet) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* other) {
        return other != &sheet && other->isVisible() && isSheet(*other) && hostOf(*other) == &host;
    });
}

// Set on a sheet put up for the member, who asked for it; and on one found unasked as it showed.
constexpr const char* askedSheet = "velmorinAsked";
constexpr const char* unaskedThisTime = "velmorinUnaskedThisTime";

// What the member did to the keys so far: keys and presses, windows gone to, another program taking them.
unsigned& moveCount() {
    static unsigned moves = 0;
    return moves;
}

// The member going from one of these windows to the other is not going elsewhere: a sheet and its
// window, or two sheets of one window.
bool belongTogether(const QWidget& one, const QWidget& other) {
    const QWidget* oneHost = isSheet(one) ? hostOf(one) : &one;
    const QWidget* otherHost = isSheet(other) ? hostOf(other) : &other;
    return oneHost != nullptr && oneHost == otherHost;
}

// When the member last pressed a mouse button anywhere in the application.
QElapsedTimer& lastMousePress() {
    static QElapsedTimer pressed;
    return pressed;
}

// When each window last came up, on one clock, for the rule below.
constexpr const char* shownAt = "velmorinShownAt";
QElapsedTimer& windowClock() {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock;
}

// When a window of the application that had the keys last went off the screen (closed, hidden or
// minimized): the window manager then hands them to a window of its own choosing.
QElapsedTimer& lastKeysWindowWent() {
    static QElapsedTimer went;
    return went;
}

// Whether the keys reaching this window are the member's doing. They come by themselves as it comes up
// (a platform that activates every window it shows, before it is on screen) and as a window of ours
// that had them goes (the window manager's fallback); no member goes to a window that fast.
bool broughtByMember(const QWidget& window) {
    constexpr int cameUpWithinMs = 50;
    constexpr int fallsBackWithinMs = 300;
    const QWindow* handle = window.windowHandle();
    const QVariant shown = window.property(shownAt);
    const bool asItCameUp =
        handle == nullptr || !handle->property(wasOnScreen).toBool() ||
        (shown.isValid() && windowClock().elapsed() - shown.toLongLong() < cameUpWithinMs);
    const QElapsedTimer& went = lastKeysWindowWent();
    const bool asAnotherWent = went.isValid() && went.elapsed() < fallsBackWithinMs;
    return !asItCameUp && !asAnotherWent;
}

bool memberJustActed(const QWidget& host) {
    constexpr int justNowMs = 500;
    const auto recent = [](const QElapsedTimer& timer) {
        return timer.isValid() && timer.elapsed() < justNowMs;
    };
    const QVariant shown = host.property(shownAt);
    const bool hostJustCameUp = shown.isValid() && windowClock().elapsed() - shown.toLongLong() < justNowMs;
    return recent(lastKeyPress()) || recent(lastMousePress()) || windowJustAskedFor() || hostJustCameUp;
}

// A sheet belongs to the window it hangs off. The member did not open it when the session put it up,
// when another window of the application has the keyboard, or when none has and nothing the member did
// just now opened it: a key or a click, a window they asked for (which may not have the keyboard yet),
// or the window it hangs off coming up with it.
bool opensUnasked(const QWidget& window) {
    const auto* dialog = qobject_cast<const QDialog*>(&window);
    if (dialog == nullptr || dialog->parentWidget() == nullptr) {
        return false;
    }
    if (dialog->property(unaskedSheet).toBool()) {
        return true;
    }
    if (dialog->property(askedSheet).toBool()) {
        return false;
    }
    const QWidget* active = QApplication::activeWindow();
    const QWidget& host = *dialog->parentWidget()->window();
    // A sheet of the same window that is closing still has the keys for a moment: what its answer opens
    // (a password to confirm it) opens from the window the member was using.
    const bool closingSheetOfHost = active != nullptr && active != &window && !active->isVisible() &&
                                    isSheet(*active) && hostOf(*active) == &host;
    if (active == nullptr || closingSheetOfHost) {
        return host.isVisible() && !memberJustActed(host);
    }
    return active != &host && active != &window;
}

// The window and field a sheet took the keyboard from, for when it closes.
class HandBack : public QObject {
public:
    static constexpr const char* name = "velmorinHandBack";
    explicit HandBack(QWidget& sheet) : QObject(&sheet) { setObjectName(QLatin1String(name)); }

    QPointer<QWidget> host;
    QPointer<QWidget> field;
    // Whether the keys came to the sheet from another program (Alt+Tab, the taskbar), when the window
    // manager's fallback at its close could be that program.
    bool reachedFromAnotherProgram = false;
    // How many windows the member had asked for when the sheet last took the keys.
    unsigned windowsAskedForAtKeys = 0;
};

// Keys that don't reach a sheet the session put up: any key already held down when it took the
// keyboard (its repeats and its release), and the keys that answer a sheet while it waits for the
// member. Once the member went to it, however they did, it answers at once. A space typed into one of
// its fields is text, not an answer, and goes in.
class KeyGuard : public QObject {
public:
    static constexpr const char* name = "velmorinKeyGuard";
    explicit KeyGuard(QWidget& sheet) : QObject(&sheet) { setObjectName(QLatin1String(name)); }

    void tookKeyboard() {
        since_.start();
        pressed_.clear();
    }

    bool heldPastFirstMoment() const { return since_.isValid() && since_.elapsed() >= firstMomentMs; }

    bool stops(const QKeyEvent& event, const QWidget& receiver) {
        const int key = event.key();
        if (event.type() == QEvent::KeyRelease) {
            const bool seen = pressed_.contains(key);
            if (seen && !event.isAutoRepeat()) {
                pressed_.erase(key);
            }
            return !seen;
        }
        if (event.isAutoRepeat()) {
            return !pressed_.contains(key);
        }
        const bool answers = (key == Qt::Key_Space && !isTypingField(receiver)) || key == Qt::Key_Return ||
                             key == Qt::Key_Enter || key == Qt::Key_Escape;
        const bool waits = QuietSheet::waitsForMember(*receiver.window());
        if (answers && waits) {
            return true;
        }
        pressed_.insert(key);
        return false;
    }

private:
    QElapsedTimer since_;
    std::set<int> pressed_;
};

// A sheet the session put up waits until its window shows no other sheet and the member has paused,
// and comes after the ones put up on its window before it: in the order they were handed.
class WaitingSheet : public QObject {
public:
    explicit WaitingSheet(QDialog& sheet) : QObject(&sheet), sheet_(sheet) {
        std::erase_if(queue(), [](const QPointer<WaitingSheet>& each) { return each.isNull(); });
        queue().emplace_back(this);
        auto* timer = new QTimer(this);
        timer->setInterval(150);
        connect(timer, &QTimer::timeout, this, [this] {
            if (ready()) {
                showNow();
            }
        });
        timer->start();
    }

    bool ready() const {
        const QWidget* host = hostOf(sheet_);
        return !memberIsTyping() && (host == nullptr || !hostShowsAnother(*host, sheet_)) &&
               !anEarlierOneWaits(host);
    }

    void showNow() {
        QDialog& sheet = sheet_;
        std::erase(queue(), QPointer<WaitingSheet>(this));
        deleteLater();
        // Modeless, so that its window stays the member's to use until they go to it.
        sheet.setWindowModality(Qt::NonModal);
        showQuietly(sheet);
    }

private:
    // The sheets still waiting to come up, oldest first.
    static std::vector<QPointer<WaitingSheet>>& queue() {
        static std::vector<QPointer<WaitingSheet>> waiting;
        return waiting;
    }

    bool anEarlierOneWaits(const QWidget* host) const {
        for (const QPointer<WaitingSheet>& each : queue()) {
            if (each == this) {
                return false;
            }
            if (each && hostOf(each->sheet_) == host) {
                return true;
            }
        }
        return false;
    }

    QDialog& sheet_;
};

// The helpers carry no meta-object of their own, so they are found by their names.
template <typename Part> Part* partOf(const QObject& sheet) {
    return static_cast<Part*>(
        sheet.findChild<QObject*>(QLatin1String(Part::name), Qt::FindDirectChildrenOnly));
}

// A window Qt still takes for shown that the window system took off the screen without closing it: its
// native window destroyed under it (`xdotool windowclose`), or left on another desktop. Raising it shows
// nothing, so it is shown anew, on the desktop the member is on. A minimized one is restored as it is.
void showOnScreen(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible() || window.isMinimized() || handle->isExposed() ||
        !handle->property(wasOnScreen).toBool()) {
        return;
    }
    handle->setProperty(wasOnScreen, false);
    window.hide();
    handle->destroy();
}

class Rules : public QObject {
public:
    static Rules*& installed() {
        static Rules* rules = nullptr;
        return rules;
    }

    bool goToWaitingSheetOf(QWidget& window) {
        QWidget* waiting = waitingSheetOf(window);
        if (waiting == nullptr || waiting == &window) {
            return false;
        }
        wentTo(window);
        return true;
    }

    Rules() {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &Rules::keysMoved);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) {
            if (event->type() == QEvent::Expose && watched->isWindowType() &&
                static_cast<QWindow*>(watched)->isExposed()) {
                watched->setProperty(wasOnScreen, true);
            }
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyArrives(*widget, static_cast<QKeyEvent&>(*event));
        case QEvent::MouseButtonPress:
            lastMousePress().start();
            memberTime_ = static_cast<uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
            ++moveCount();
            // A click is the member choosing where the keys go.
            handBack_ = {};
            // A click anywhere in a sheet that waits for the member is the member going to it; a click
            // bringing the keys to the window it waits on is going to that window, and so to it.
            if (QWidget* window = widget->window();
                QuietSheet::waitsForMember(*window) || QApplication::activeWindow() != window) {
                wentTo(*window);
            }
            return false;
        case QEvent::Move:
            if (widget->isWindow()) {
                const auto& move = static_cast<const QMoveEvent&>(*event);
                for (QWidget* sheet : unaskedSheetsOf(*widget)) {
                    SheetBeside::follow(*sheet, move.pos() - move.oldPos());
                }
            }
            return false;
        case QEvent::WindowActivate:
            if (widget->isWindow()) {
                for (QWidget* sheet : unaskedSheetsOf(*widget)) {
                    raiseUnderTheKeys(*sheet);
                }
                if (active_ && !belongTogether(*active_, *widget)) {
                    ++moveCount();
                }
                active_ = widget;
                // A waiting sheet the member brought the keys to is gone to, however they reached it: a
                // click on its title or frame, Alt+Tab or the taskbar reach it through the window manager
                // alone, with no click that Qt sees. Keys held down from before still don't answer it.
                const bool byMember = broughtByMember(*widget);
                if (byMember && QuietSheet::waitsForMember(*widget)) {
                    goTo(*widget);
                }
                if (!QuietSheet::waitsForMember(*widget)) {
                    lastUsed_ = widget;
                }
                // Brought to the window a sheet waits on, the member is brought to the sheet.
                if (byMember) {
                    wentTo(*widget);
                }
                if (auto* guard = partOf<KeyGuard>(*widget)) {
                    guard->tookKeyboard();
                }
                if (auto* back = partOf<HandBack>(*widget)) {
                    back->windowsAskedForAtKeys = windowsAskedFor();
                }
                // Any window taking the keys ends a hand-back: the sheet's own, with its field.
                keysLanded(*widget);
            }
            return false;
        case QEvent::Show:
            shows(*widget);
            return false;
        case QEvent::Hide:
            if (widget->isWindow() && (widget == active_ || QApplication::activeWindow() == widget)) {
                lastKeysWindowWent().start();
            }
            if (isSheet(*widget)) {
                hides(*widget);
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool keyArrives(QWidget& receiver, const QKeyEvent& key) {
        if (key.type() == QEvent::KeyPress) {
            lastKeyPress().start();
            memberTime_ = static_cast<uint32_t>(key.timestamp());
            ++moveCount();
            // The member types where the keys are now: nothing is handed back over that.
            handBack_ = {};
        }
        QWidget* window = receiver.window();
        // Once per key: at the widget it was sent to, not again on its way up to the window.
        QWidget* first = window->focusWidget() != nullptr ? window->focusWidget() : window;
        if (&receiver != first) {
            return false;
        }
        const bool press = key.type() == QEvent::KeyPress;
        if (press && key.key() == QuietSheet::goToKey && key.modifiers() == Qt::NoModifier) {
            if (waitingSheetOf(*window) != nullptr) {
                wentTo(*window);
                return true;
            }
        }
        if (!window->property(unaskedSheet).toBool()) {
            return false;
        }
        KeyGuard* guard = partOf<KeyGuard>(*window);
        // A waiting sheet the keys came to by themselves (broughtByMember) is gone to at the member's
        // next key once it has had them past its first moment: keys typed for the window that went, or
        // before it came up, don't answer it.
        if (press && guard != nullptr && guard->heldPastFirstMoment() &&
            QApplication::activeWindow() == window) {
            goTo(*window);
        }
        // Moving between its controls is going to it too.
        if (press && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)) {
            goTo(*window);
        }
        return guard != nullptr && guard->stops(key, receiver);
    }

    void shows(QWidget& widget) {
        const Qt::WindowType type = widget.windowType();
        if (!widget.isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)) {
            return;
        }
        widget.setProperty(shownAt, windowClock().elapsed());
        if (QWindow* handle = widget.windowHandle()) {
            handle->setProperty(wasOnScreen, false);
        }
        if (QWidget* host = hostOf(widget); host != nullptr && isSheet(widget)) {
            // Its window says it goes before the window system is told to take it off the screen.
            if (QWindow* handle = widget.windowHandle()) {
                connect(handle, &QWindow::visibleChanged, this, &Rules::sheetVisibility,
                        Qt::UniqueConnection);
            }
            auto* back = partOf<HandBack>(widget);
            if (back == nullptr) {
                back = new HandBack(widget);
            }
            back->host = host;
            back->field = host->focusWidget();
            back->windowsAskedForAtKeys = windowsAskedFor();
        }
        // The show event comes before the window is mapped, so the flag still counts for this showing.
        const bool unasked = opensUnasked(widget);
        // A sheet the member's answer to another opens takes the keys the closing one was handing back
        // to their window, and hands them back there itself when it closes.
        if (auto* back = partOf<HandBack>(widget);
            back != nullptr && !unasked && handBack_.host == back->host) {
            if (handBack_.field) {
                back->field = handBack_.field;
            }
            handBack_ = {};
        }
        const bool quiet = unasked || widget.property(showsQuietly).toBool();
        setQuiet(widget, quiet || widget.property(takesKeysOnScreen).toBool());
        if (quiet) {
            askForAttention(widget);
        }
        if (unasked) {
            comesUpQuietly(widget);
        }
        focusFirstField(widget);
    }

    // Shown beside its window, hiding none of it, which stays the member's to use by keys and mouse,
    // answering nothing until the member goes to it. A dialog sets up its default button and its place
    // as it shows, after this: placed here, it keeps this place.
    static void comesUpQuietly(QWidget& sheet) {
        sheet.setWindowModality(Qt::NonModal);
        if (!sheet.property(unaskedSheet).toBool()) {
            // Unasked this time only: shown again, it is judged again.
            sheet.setProperty(unaskedThisTime, true);
            sheet.setProperty(unaskedSheet, true);
        }
        if (partOf<KeyGuard>(sheet) == nullptr) {
            new KeyGuard(sheet);
        }
        QuietSheet::quieten(sheet);
        QPointer<QWidget> host = hostOf(sheet);
        if (host) {
            SheetBeside::place(sheet, *host);
        }
        raiseUnderTheKeys(sheet);
        QTimer::singleShot(0, &sheet, [held = QPointer<QWidget>(&sheet), host] {
            if (held && QuietSheet::waitsForMember(*held)) {
                QuietSheet::quieten(*held);
            }
            // An alert settles its size as it shows: one that grew over its window goes beside it again.
            if (held && host && held->frameGeometry().intersects(host->frameGeometry())) {
                SheetBeside::place(*held, *host);
            }
        });
    }

    // The sheets on screen that the session put up over this window.
    static std::vector<QWidget*> unaskedSheetsOf(const QWidget& window) {
        std::vector<QWidget*> sheets;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other->isVisible() && isSheet(*other) && hostOf(*other) == &window &&
                other->property(unaskedSheet).toBool()) {
                sheets.push_back(other);
            }
        }
        return sheets;
    }

    // The sheet waiting for the member on this window, or this window when it is one.
    static QWidget* waitingSheetOf(QWidget& window) {
        if (QuietSheet::waitsForMember(window)) {
            return &window;
        }
        // Only a sheet the session put up waits for the member.
        const std::vector<QWidget*> sheets = unaskedSheetsOf(window);
        const auto found = std::find_if(sheets.begin(), sheets.end(), [](const QWidget* sheet) {
            return QuietSheet::waitsForMember(*sheet);
        });
        return found != sheets.end() ? *found : nullptr;
    }

    // The member went to this window, however they came: a click in it, a click on its frame, Alt+Tab,
    // the taskbar, asking for it, its go-to key. A sheet waiting on it is where they went, with the keys:
    // it blocks the window's work (the sign-on form stays locked behind the trust question), and keys
    // left on the window would answer nothing, or the wrong thing (Return opening an IM under an add
    // sheet). Every way to a waiting sheet comes through here. Closed, it gives the keys to this window.
    void wentTo(QWidget& window) {
        QWidget* sheet = waitingSheetOf(window);
        if (sheet == nullptr) {
            return;
        }
        if (sheet != &window) {
            lastUsed_ = &window;
        }
        goTo(*sheet);
    }

    // The member went to a sheet that waited for them: from now on it is an ordinary sheet, and when it
    // closes the keys go back to the window they came from.
    void goTo(QWidget& sheet) {
        if (!QuietSheet::waitsForMember(sheet)) {
            return;
        }
        QuietSheet::wake(sheet);
        if (auto* back = partOf<HandBack>(sheet)) {
            // Reached from another program, it closes onto its own window: what the member used before
            // they left is no longer where they are. Qt tells the window activated before it says the
            // keys moved, so the move may not be counted yet.
            const bool fromAnotherProgram =
                keysWindow_ == sheet.windowHandle() ? back->reachedFromAnotherProgram : keysWindow_.isNull();
            const bool cameFromAnother =
                !fromAnotherProgram && lastUsed_ && lastUsed_ != &sheet && lastUsed_->isVisible();
            QWidget* from = cameFromAnother ? lastUsed_.data() : hostOf(sheet);
            back->host = from;
            back->field = from != nullptr ? from->focusWidget() : nullptr;
        }
        // A click would have the window manager give it the keys as well; asking again costs nothing.
        if (QApplication::activeWindow() != &sheet) {
            sheet.raise();
            sheet.activateWindow();
        }
    }

    void sheetVisibility(bool visible) {
        const auto* handle = qobject_cast<const QWindow*>(sender());
        if (visible || handle == nullptr) {
            return;
        }
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == handle && isSheet(*window)) {
                closing(*window);
                return;
            }
        }
    }

    // The window a sheet that closes with the keys hands them to has them before the sheet unmaps: the
    // window manager would fall back to a window of its own choosing, which may be another program's
    // (the member came by Alt+Tab), and asked through it the window loses that race on a loaded machine.
    // Moved ahead of the unmap on the display's one stream, it has them once the sheet is gone; a click
    // into another program after the member's key still wins. Reached from another program, the window
    // is also raised, as the sheet waited beside it.
    void closing(const QWidget& sheet) {
        const HandBack* back = partOf<HandBack>(sheet);
        if (!hasKeys(sheet) || back == nullptr || !back->host || !back->host->isVisible() ||
            anotherWindowAskedForSince(back->windowsAskedForAtKeys, *back->host)) {
            return;
        }
        DesktopKeys::moveWithin(*back->host, memberTime_);
        if (back->reachedFromAnotherProgram) {
            back->host->activateWindow();
        }
    }

    bool hasKeys(const QWidget& sheet) const {
        return QApplication::activeWindow() == &sheet ||
               (active_ == &sheet && QGuiApplication::applicationState() == Qt::ApplicationActive);
    }

    // A sheet that closes with the keyboard gives it back to its window and the field that had it,
    // instead of leaving the window manager to pick a window, perhaps one the session put up: asked once,
    // as it closes.
    void hides(QWidget& sheet) {
        if (sheet.property(unaskedThisTime).toBool()) {
            sheet.setProperty(unaskedThisTime, false);
            sheet.setProperty(unaskedSheet, false);
            QuietSheet::wake(sheet);
        }
        const HandBack* back = partOf<HandBack>(sheet);
        if (!hasKeys(sheet) || back == nullptr || !back->host || !back->host->isVisible() ||
            anotherWindowAskedForSince(back->windowsAskedForAtKeys, *back->host)) {
            return;
        }
        handBack_ = {back->host, back->field, windowsAskedFor()};
        handBack_.since.start();
        QTimer::singleShot(0, this, [this] { askBack(); });
    }

    // The window is asked for the keys once, as the sheet closes. The hand-back ends at the first thing
    // that happens to the keys: a key or a press (above), a window of the application activated, or the
    // application losing them to another program (keysMoved). Another program may have them without a
    // word from Qt, which only knows its own windows, so the desktop is asked before the window is.
    void askBack() {
        QWidget* host = handBack_.host;
        const bool askedForAnother =
            windowsAskedFor() != handBack_.windowsAskedFor && windowAskedFor() != host;
        if (host == nullptr || !host->isVisible() || askedForAnother ||
            DesktopKeys::holder() == DesktopKeys::Holder::anotherProgram) {
            handBack_ = {};
            return;
        }
        if (QApplication::activeWindow() == host) {
            keysLanded(*host);
            return;
        }
        // A window manager that keeps refusing is asked a few times, not fought.
        constexpr int asksAtMost = 4;
        if (handBack_.asks++ == asksAtMost) {
            handBack_ = {};
            return;
        }
        host->activateWindow();
    }

    // The keys left every window of the application while a hand-back is pending. Only when the desktop
    // itself says no window has them (the window manager dropped them while settling the sheet's going)
    // is the window asked again: gone to another program, or where the desktop can't say, they are the
    // member's. Named to a window of ours that Qt hasn't heard of yet, its activation ends it (above).
    void keysMoved(const QWindow* keys) {
        const bool cameFromOutside = keysWindow_.isNull();
        keysWindow_ = keys;
        if (keys != nullptr) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (HandBack* back = partOf<HandBack>(*window);
                    back != nullptr && window->windowHandle() == keys) {
                    back->reachedFromAnotherProgram = cameFromOutside;
                }
            }
        }
        // The keys gone to another program are the member moving on, for what an answer brings up.
        const DesktopKeys::Holder holder =
            keys != nullptr ? DesktopKeys::Holder::thisProgram : DesktopKeys::holder();
        if (holder == DesktopKeys::Holder::anotherProgram) {
            ++moveCount();
            // A sheet gone to from there closes onto its own window, not the one used before the member
            // left.
            lastUsed_ = nullptr;
        }
        // What the window manager does this long after the sheet went is the member's doing.
        constexpr int settlesWithinMs = 3000;
        if (!handBack_.host || handBack_.since.elapsed() > settlesWithinMs) {
            handBack_ = {};
            return;
        }
        if (keys != nullptr) {
            return;
        }
        switch (holder) {
        case DesktopKeys::Holder::noWindow:
            QTimer::singleShot(0, this, [this] { askBack(); });
            return;
        case DesktopKeys::Holder::thisProgram:
            return;
        case DesktopKeys::Holder::anotherProgram:
        case DesktopKeys::Holder::unknown:
            handBack_ = {};
            return;
        }
    }

    // A window of the application took the keys: the end of a pending hand-back. The sheet's own window
    // gets, within it, the field that had them.
    void keysLanded(const QWidget& window) {
        const PendingHandBack back = std::exchange(handBack_, {});
        if (&window == back.host.data() && back.field && back.field->window() == back.host &&
            back.field->isVisible() && back.field->isEnabled()) {
            back.field->setFocus(Qt::OtherFocusReason);
        }
    }

    // A sheet's hand-back of the keys the window manager has not carried out yet.
    struct PendingHandBack {
        QPointer<QWidget> host;
        QPointer<QWidget> field;
        // Asking for a window since is the member choosing where the keys go.
        unsigned windowsAskedFor = 0;
        int asks = 0;
        QElapsedTimer since;
    };
    PendingHandBack handBack_;

    QPointer<QWidget> active_;
    // The window of the application that had the keys at the last move of them: none when they were
    // elsewhere, and none once it is destroyed, which Qt doesn't tell as a move.
    QPointer<const QWindow> keysWindow_;
    // The display's time of the member's last key or press.
    uint32_t memberTime_ = 0;
    // The last window the member used that is not a sheet waiting for them.
    QPointer<QWidget> lastUsed_;
};
} // namespace

bool isTypingField(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return !plain->isReadOnly();
    }
    return false;
}

void install() {
    if (qApp == nullptr) {
        return;
    }
    static QPointer<QObject> rules;
    if (!rules) {
        auto* made = new Rules;
        made->setParent(qApp);
        rules = made;
        Rules::installed() = made;
    }
}

bool goToWaitingSheet(QWidget& window) {
    install();
    Rules* rules = Rules::installed();
    return rules != nullptr && rules->goToWaitingSheetOf(*window.window());
}

void present(QDialog& sheet, WindowOpening opening) {
    install();
    switch (MemberRequest::judged(opening)) {
    case WindowOpening::byMember:
        sheet.setProperty(askedSheet, true);
        sheet.open();
        return;
    case WindowOpening::bySession:
    case WindowOpening::byAnswer:
        break;
    }
    sheet.setProperty(unaskedSheet, true);
    new KeyGuard(sheet);
    auto* waiting = new WaitingSheet(sheet);
    if (waiting->ready()) {
        waiting->showNow();
    }
}

bool memberIsTyping() {
    const QElapsedTimer& pressed = lastKeyPress();
    return pressed.isValid() && pressed.elapsed() < typingPauseMs;
}

unsigned memberMoves() {
    return moveCount();
}

void activate(QWidget& window) {
    ++moveCount();
    lastWindowAskedFor().start();
    windowAskedFor() = &window;
    ++windowsAskedFor();
    showOnScreen(window);
    // A window not on screen yet comes up without the keys and asks for them once it is there, if they
    // are still ours then: the member may have clicked into another program while it came (an answer
    // arriving just before the click), and the window manager would hand a new window the keys over
    // that click. Where the desktop can't say who has them, it comes up with them as it always did.
    if (!window.isVisible() && DesktopKeys::holder() != DesktopKeys::Holder::unknown) {
        install();
        window.setProperty(takesKeysOnScreen, true);
        window.showNormal();
        window.setProperty(takesKeysOnScreen, false);
        window.raise();
        takeKeysOnScreen(window);
        return;
    }
    window.showNormal();
    window.raise();
    window.activateWindow();
}

void bringForward(QWidget& window) {
    if (window.isMinimized()) {
        // Restoring it would hand it the keyboard on most window managers; the taskbar says it waits.
        askForAttention(window);
        return;
    }
    showQuietly(window);
    raiseUnderTheKeys(window);
}

void showQuietly(QWidget& window) {
    if (window.isVisible()) {
        askForAttention(window);
        return;
    }
    install();
    window.setProperty(showsQuietly, true);
    window.show();
    window.setProperty(showsQuietly, false);
}

bool focusFirstField(QWidget& window) {
    const QWidget* focused = window.focusWidget();
    if (focused != nullptr && qobject_cast<const QAbstractButton*>(focused) == nullptr) {
        return false;
    }
    return focusFirstFieldIn(window);
}

bool focusFirstFieldIn(QWidget& part) {
    QWidget& window = *part.window();
    for (QWidget* widget = window.nextInFocusChain(); widget != nullptr && widget != &window;
         widget = widget->nextInFocusChain()) {
        if (part.isAncestorOf(widget) && isTypingField(*widget) && takesTab(*widget, window)) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace velmorin::KeyboardFocus
