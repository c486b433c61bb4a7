#include "app/frame/keyboard_focus.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <set>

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

void askForAttention(QWidget& window) {
    // After the window is on screen: the window system marks a mapped window only.
    QTimer::singleShot(0, &window, [held = QPointer<QWidget>(&window)] {
        if (held && !held->isActiveWindow()) {
            QApplication::alert(held);
        }
    });
}

// Set while the session itself shows a window, for the show rule below.
constexpr const char* showsQuietly = "velmorinShowsQuietly";

// A sheet belongs to the window it hangs off. When another window of the application has the keyboard,
// the member did not open the sheet: it must not take the keyboard from where they type.
bool opensUnasked(const QWidget& window) {
    const auto* dialog = qobject_cast<const QDialog*>(&window);
    if (dialog == nullptr || dialog->parentWidget() == nullptr) {
        return false;
    }
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr && active != dialog->parentWidget()->window() && active != &window;
}

// A sheet the session put on a window the member is not using waits beside that window, and takes the
// keys when the member comes to it: as a window-modal sheet the window manager would give it the
// keyboard the moment it appears.
class SheetWaiter : public QObject {
public:
    SheetWaiter(QWidget& sheet, QWidget& host) : QObject(&sheet), sheet_(sheet), host_(&host) {
        host.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::WindowActivate) {
            host_->removeEventFilter(this);
            if (sheet_.isVisible()) {
                sheet_.raise();
                sheet_.activateWindow();
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget& sheet_;
    QPointer<QWidget> host_;
};

// Set on a sheet the session put up, for the key guard below.
constexpr const char* unaskedSheet = "velmorinUnasked";

bool isSheet(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Dialog || type == Qt::Sheet);
}

QWidget* hostOf(const QWidget& sheet) {
    return sheet.parentWidget() != nullptr ? sheet.parentWidget()->window() : nullptr;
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

// Another sheet or alert is up on the same window: a window shows one at a time.
bool hostShowsAnother(const QWidget& host, const QWidget& sheet) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget* other) {
        return other != &sheet && other->isVisible() && isSheet(*other) && hostOf(*other) == &host;
    });
}

// The window and field a sheet took the keyboard from, for when it closes.
class HandBack : public QObject {
public:
    static constexpr const char* name = "velmorinHandBack";
    explicit HandBack(QWidget& sheet) : QObject(&sheet) { setObjectName(QLatin1String(name)); }

    QPointer<QWidget> host;
    QPointer<QWidget> field;
};

// Keys that don't reach a sheet the session put up: any key already held down when it took the
// keyboard (its repeats and its release), and the keys that answer a sheet in its first moment. A
// space typed into one of its fields is text, not an answer, and goes in.
class KeyGuard : public QObject {
public:
    static constexpr const char* name = "velmorinKeyGuard";
    explicit KeyGuard(QWidget& sheet) : QObject(&sheet) { setObjectName(QLatin1String(name)); }

    void tookKeyboard() {
        since_.start();
        pressed_.clear();
    }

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
        if (answers && (!since_.isValid() || since_.elapsed() < firstMomentMs)) {
            return true;
        }
        pressed_.insert(key);
        return false;
    }

private:
    QElapsedTimer since_;
    std::set<int> pressed_;
};

// A sheet the session put up waits until its window shows no other sheet and the member has paused.
class WaitingSheet : public QObject {
public:
    explicit WaitingSheet(QDialog& sheet) : QObject(&sheet), sheet_(sheet) {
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
        return !memberIsTyping() && (host == nullptr || !hostShowsAnother(*host, sheet_));
    }

    void showNow() {
        QDialog& sheet = sheet_;
        deleteLater();
        // A dialog made modeless waits beside its window without the keyboard; any other is a sheet on it.
        if (sheet.windowModality() == Qt::NonModal && sheet.testAttribute(Qt::WA_SetWindowModality)) {
            showQuietly(sheet);
        } else {
            sheet.open();
        }
    }

private:
    QDialog& sheet_;
};

// The helpers carry no meta-object of their own, so they are found by their names.
template <typename Part> Part* partOf(const QObject& sheet) {
    return static_cast<Part*>(sheet.findChild<QObject*>(QLatin1String(Part::name), Qt::FindDirectChildrenOnly));
}

class Rules : public QObject {
public:
    Rules() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keyArrives(*widget, static_cast<QKeyEvent&>(*event));
        case QEvent::WindowActivate:
            if (widget->isWindow()) {
                active_ = widget;
                if (auto* guard = partOf<KeyGuard>(*widget)) {
                    guard->tookKeyboard();
                }
            }
            return false;
        case QEvent::Show:
            shows(*widget);
            return false;
        case QEvent::Hide:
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
        }
        QWidget* window = receiver.window();
        // Once per key: at the widget it was sent to, not again on its way up to the window.
        QWidget* first = window->focusWidget() != nullptr ? window->focusWidget() : window;
        if (&receiver != first || !window->property(unaskedSheet).toBool()) {
            return false;
        }
        KeyGuard* guard = partOf<KeyGuard>(*window);
        return guard != nullptr && guard->stops(key, receiver);
    }

    void shows(QWidget& widget) {
        const Qt::WindowType type = widget.windowType();
        if (!widget.isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)) {
            return;
        }
        if (QWidget* host = hostOf(widget); host != nullptr && isSheet(widget)) {
            auto* back = partOf<HandBack>(widget);
            if (back == nullptr) {
                back = new HandBack(widget);
            }
            back->host = host;
            back->field = host->focusWidget();
        }
        // The show event comes before the window is mapped, so the flag still counts for this showing.
        const bool unasked = opensUnasked(widget);
        const bool quiet = unasked || widget.property(showsQuietly).toBool();
        setQuiet(widget, quiet);
        if (quiet) {
            askForAttention(widget);
        }
        if (unasked && widget.windowModality() != Qt::NonModal) {
            widget.setWindowModality(Qt::NonModal);
            new SheetWaiter(widget, *widget.parentWidget()->window());
        }
        focusFirstField(widget);
    }

    // A sheet that closes with the keyboard gives it back to its window and the field that had it,
    // instead of leaving the window manager to pick a window, perhaps one the session put up.
    void hides(QWidget& sheet) {
        const bool hadKeys = QApplication::activeWindow() == &sheet ||
                             (active_ == &sheet && QGuiApplication::applicationState() == Qt::ApplicationActive);
        const HandBack* back = partOf<HandBack>(sheet);
        if (!hadKeys || back == nullptr || !back->host || !back->host->isVisible() || windowJustAskedFor()) {
            return;
        }
        QPointer<QWidget> host = back->host;
        QPointer<QWidget> field = back->field;
        QTimer::singleShot(0, host, [host, field] {
            if (!host || !host->isVisible() || windowJustAskedFor()) {
                return;
            }
            host->activateWindow();
            if (field && field->window() == host && field->isVisible() && field->isEnabled()) {
                field->setFocus(Qt::OtherFocusReason);
            }
        });
    }

    QPointer<QWidget> active_;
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
        rules = new Rules;
        rules->setParent(qApp);
    }
}

void present(QDialog& sheet, WindowOpening opening) {
    install();
    switch (opening) {
    case WindowOpening::byMember:
        sheet.open();
        return;
    case WindowOpening::bySession:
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

void activate(QWidget& window) {
    lastWindowAskedFor().start();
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
    window.raise();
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
