#include "app/frame/keyboard_focus.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

class Rules : public QObject {
public:
    Rules() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)) {
            return false;
        }
        // The show event comes before the window is mapped, so the flag still counts for this showing.
        const bool unasked = opensUnasked(*widget);
        const bool quiet = unasked || widget->property(showsQuietly).toBool();
        setQuiet(*widget, quiet);
        if (quiet) {
            askForAttention(*widget);
        }
        if (unasked && widget->windowModality() != Qt::NonModal) {
            widget->setWindowModality(Qt::NonModal);
            new SheetWaiter(*widget, *widget->parentWidget()->window());
        }
        focusFirstField(*widget);
        return false;
    }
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

void activate(QWidget& window) {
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
