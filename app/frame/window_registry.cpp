#include "app/frame/window_registry.hpp"

#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/window_dressing.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/member_request.hpp"
#include "app/frame/session_bound.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace velmorin {
namespace {

// A window that tells the registry when it is closed, before Qt deletes it later.
class RegisteredWindow : public QMainWindow {
public:
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        if (event->isAccepted() && onClosed) {
            onClosed();
        }
    }
};

// Keeps a window whole on the screen it is on: a window opens no bigger than the screen's free area,
// and when what its content needs at least is more than that area, the content scrolls (up and down
// first) inside a window held to the screen. A window that fits is left as it is, with no scroll area.
class ScreenFit : public QObject {
public:
    // Watches `window`'s central widget for changes in what it needs (a page, a banner, a draft's lines).
    static ScreenFit* keep(QMainWindow& window);
    // `wanted` (a kind's size, a remembered one) no smaller than the window's least size, and no bigger
    // than its screen's free area unless the least size itself is.
    static QSize openingSize(const QMainWindow& window, QSize wanted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenFit(QMainWindow& window, QWidget& content);
    void check();

    QMainWindow& window_;
    QPointer<QWidget> content_;
    QPointer<QScrollArea> scroller_;
    bool checking_ = false;
    bool pending_ = false;
};

// The frame the window manager puts round the window (its title bar, its borders), once it has said
// how big that is; none before.
QMargins frameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The room the window's own area has on its screen: the free area less the window manager's frame, so
// that the title bar doesn't push the window's bottom off the screen.
QSize freeArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return {};
    }
    const QMargins frame = frameOf(window);
    return screen->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

QSize leastOf(const QWidget& widget) {
    return widget.minimumSizeHint().expandedTo(widget.minimumSize());
}

// Where a window held to its screen goes: its frame back inside the free area where it ran past it.
QPoint placedInside(const QRect& frame, const QRect& area) {
    return {std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)),
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1))};
}

ScreenFit::ScreenFit(QMainWindow& window, QWidget& content)
    : QObject(&window), window_(window), content_(&content) {
    content.installEventFilter(this);
    window.installEventFilter(this);
}

ScreenFit* ScreenFit::keep(QMainWindow& window) {
    QWidget* content = window.centralWidget();
    if (content == nullptr) {
        return nullptr;
    }
    auto* fit = new ScreenFit(window, *content);
    fit->check();
    return fit;
}

QSize ScreenFit::openingSize(const QMainWindow& window, QSize wanted) {
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QSize area = freeArea(window);
    QSize size = wanted.expandedTo(least);
    if (area.isValid()) {
        size = size.boundedTo(area.expandedTo(least));
    }
    return size;
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    const bool needChanged = watched == content_ && event->type() == QEvent::LayoutRequest;
    // Another screen, or the window manager's frame now known (it comes as the window is placed).
    const bool moved = watched == &window_ &&
                       (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show ||
                        event->type() == QEvent::Move || event->type() == QEvent::Resize);
    if ((needChanged || moved) && !pending_) {
        // Measured once the layouts between here and the window have taken the change in.
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                check();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::check() {
    const QSize area = freeArea(window_);
    if (content_.isNull() || !area.isValid() || checking_) {
        return;
    }
    checking_ = true;
    // What the menu bar and the window's other parts take beside the content.
    QWidget* central = window_.centralWidget();
    const int besideHeight =
        central != nullptr ? std::max(0, window_.minimumSizeHint().height() - leastOf(*central).height()) : 0;
    const QSize need = leastOf(*content_) + QSize(0, besideHeight);
    if (scroller_.isNull() && (need.width() > area.width() || need.height() > area.height())) {
        // The member's place in the window stays where it was; reparenting would drop it.
        const QPointer<QWidget> focused = window_.focusWidget();
        const bool inside = focused != nullptr && content_->isAncestorOf(focused);
        QWidget* content = window_.takeCentralWidget();
        auto* scroller = new QScrollArea;
        scroller->setObjectName(QStringLiteral("screenFitScroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(content);
        window_.setCentralWidget(scroller);
        scroller_ = scroller;
        if (inside && focused) {
            focused->setFocus(Qt::OtherFocusReason);
        }
    }
    if (scroller_) {
        // As wide as the content needs where the screen allows, so that it scrolls up and down only.
        const int bar = scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
        scroller_->setMinimumWidth(std::min(leastOf(*content_).width() + bar, area.width()));
    }
    // Once the window manager has framed it, a window whose content fits is held too: one opened
    // before its frame was known is as tall as the whole free area, and the frame would take its
    // bottom off the screen.
    const bool framed = !frameOf(window_).isNull();
    if ((scroller_ || framed) && (window_.width() > area.width() || window_.height() > area.height())) {
        window_.resize(window_.size().boundedTo(area.expandedTo(window_.minimumSizeHint())));
        // Brought inside with it, once: a window the member drags part way off stays where they put it.
        if (framed && window_.screen() != nullptr) {
            window_.move(placedInside(window_.frameGeometry(), window_.screen()->availableGeometry()));
        }
    }
    checking_ = false;
}

} // namespace

WindowRegistry::WindowRegistry(ChatClient& client, UserDefaults& defaults, Networks& networks,
                               QObject* parent)
    : QObject(parent), client_(client), defaults_(defaults), networks_(networks) {
    watchSession();
}

WindowRegistry::WindowRegistry(ChatClient& client, UserDefaults& defaults, QObject* parent)
    : QObject(parent), client_(client), defaults_(defaults), ownNetworks_(std::make_shared<Networks>()),
      networks_(*ownNetworks_) {
    watchSession();
}

void WindowRegistry::watchSession() {
    KeyboardFocus::install();
    // The sheets, alerts and panels any window opens wear the look as the registry's own windows do.
    WindowDressing::install();
    connect(&client_, &ChatClient::accountReplaced, this, &WindowRegistry::closeAccountWindows);
    connect(&client_, &ChatClient::stateChanged, this, &WindowRegistry::followSession);
    signedOn_ = client_.state() == ChatClient::State::signedOn;
    signedOff_ = client_.state() == ChatClient::State::signedOff;
}

WindowRegistry::~WindowRegistry() {
    for (QPointer<QWidget>& window : made_) {
        delete window.data();
    }
}

std::optional<std::string> WindowKind::keyFor(const std::optional<std::string>& value) const {
    // A single window is one window whatever value it is asked with.
    if (shape != Shape::group || !value) {
        return shape == Shape::group ? value : std::nullopt;
    }
    return sameValue != nullptr ? sameValue(*value) : *value;
}

QWidget* WindowRegistry::find(const std::string& id, const std::optional<std::string>& value) const {
    const WindowKind* kind = WindowKind::find(id);
    const auto it = open_.find({id, kind != nullptr ? kind->keyFor(value) : value});
    return it == open_.end() ? nullptr : it->second.data();
}

std::vector<QWidget*> WindowRegistry::windows() const {
    std::vector<QWidget*> found;
    for (const auto& [key, window] : open_) {
        if (window) {
            found.push_back(window);
        }
    }
    return found;
}

QWidget* WindowRegistry::rekey(const std::string& id, const std::string& from, const std::string& to) {
    const WindowKind* kind = WindowKind::find(id);
    if (kind == nullptr) {
        return nullptr;
    }
    const Key before{id, kind->keyFor(from)};
    const Key after{id, kind->keyFor(to)};
    const auto moving = open_.find(before);
    if (before == after || moving == open_.end()) {
        return nullptr;
    }
    const QPointer<QWidget> window = moving->second;
    open_.erase(moving);
    QPointer<QWidget> displaced;
    if (const auto there = open_.find(after); there != open_.end()) {
        displaced = there->second;
        std::erase_if(setAside_, [](const auto& entry) { return entry.second.isNull(); });
        setAside_.emplace_back(id, displaced);
    }
    open_[after] = window;
    return displaced.data();
}

void WindowRegistry::closeAccountWindows() {
    // Closed as the member would close them, so that each says goodbye to its own models; their drafts
    // were written as the last account and are not the new one's to send.
    std::vector<QPointer<QWidget>> closing;
    const auto collect = [&closing](const std::string& id, const QPointer<QWidget>& window) {
        const WindowKind* kind = WindowKind::find(id);
        if (window && kind != nullptr && kind->owner == WindowKind::Owner::account) {
            closing.emplace_back(window);
        }
    };
    for (const auto& [key, window] : open_) {
        collect(key.first, window);
    }
    for (const auto& [id, window] : setAside_) {
        collect(id, window);
    }
    for (const QPointer<QWidget>& window : closing) {
        if (window) {
            window->close();
        }
    }
}

void WindowRegistry::followSession() {
    const ChatClient::State state = client_.state();
    const bool signedOn = state == ChatClient::State::signedOn;
    const bool ended = signedOn_ && !signedOn;
    const bool began = !signedOn_ && signedOn;
    const bool wasSignedOff = std::exchange(signedOff_, state == ChatClient::State::signedOff);
    signedOn_ = signedOn;
    if (!wasSignedOff && signedOff_) {
        // A reconnect is the same sign-on going on; a sign-off ends what a closing kind showed.
        std::vector<QPointer<QWidget>> closing;
        for (const auto& [key, window] : open_) {
            const WindowKind* kind = WindowKind::find(key.first);
            if (window && kind != nullptr && kind->atSessionEnd == WindowKind::AtSessionEnd::closes) {
                closing.emplace_back(window);
            }
        }
        for (const QPointer<QWidget>& window : closing) {
            if (window) {
                window->close();
            }
        }
    }
    // A reconnect that gives up ends the session a second time, now for good.
    const bool gaveUp = !wasSignedOff && signedOff_ && !ended;
    if (!ended && !began && !gaveUp) {
        return;
    }
    const SessionBound::Ending how =
        signedOff_ ? SessionBound::Ending::signedOff : SessionBound::Ending::reconnecting;
    std::erase_if(bound_, [](const QPointer<QWidget>& content) { return content.isNull(); });
    // A copy: a content told may close its window.
    const std::vector<QPointer<QWidget>> told = bound_;
    for (const QPointer<QWidget>& content : told) {
        auto* bound = dynamic_cast<SessionBound*>(content.data());
        // A window closed with its account and not yet deleted acts on nothing.
        if (bound == nullptr || !content->window()->isVisible()) {
            continue;
        }
        if (began) {
            bound->sessionBegan();
        } else {
            bound->sessionEnded(how);
        }
    }
}

QWidget* WindowRegistry::open(const std::string& id, const std::optional<std::string>& value,
                              WindowOpening opening) {
    const WindowKind* kind = WindowKind::find(id);
    if (kind == nullptr) {
        return nullptr;
    }
    const std::optional<std::string> key = kind->keyFor(value);
    const auto show = [opening = MemberRequest::judged(opening)](QWidget& window) {
        switch (opening) {
        case WindowOpening::byMember:
            KeyboardFocus::activate(window);
            return;
        case WindowOpening::bySession:
        case WindowOpening::byAnswer:
            KeyboardFocus::bringForward(window);
            return;
        }
    };
    if (QWidget* existing = find(id, key)) {
        show(*existing);
        return existing;
    }
    WindowContext context{client_, defaults_, *this, networks_};
    auto* window = new RegisteredWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(qs(id) + QStringLiteral("Window"));
    window->setWindowTitle(kind->title);
    window->setWindowIcon(Symbols::appIcon());
    // The key finds the window; its content is given the value as asked, a name in the case it was sent.
    QWidget* content = kind->content(context, key ? value : std::nullopt);
    // Content that names itself (a conversation, a room) gives the window its title.
    if (!content->windowTitle().isEmpty()) {
        window->setWindowTitle(content->windowTitle());
    }
    connect(content, &QWidget::windowTitleChanged, window, [window](const QString& title) {
        if (!title.isEmpty()) {
            window->setWindowTitle(title);
        }
    });
    window->setCentralWidget(new ColorwayFrame(content));
    WindowDressing::markFramed(*window);
    if (auto* bound = dynamic_cast<SessionBound*>(content); bound != nullptr) {
        bound_.emplace_back(content);
        if (!signedOn_) {
            bound->sessionEnded(signedOff_ ? SessionBound::Ending::signedOff
                                           : SessionBound::Ending::reconnecting);
        }
    }
    if (fillMenus_) {
        fillMenus_(*window->menuBar());
        WindowDressing::dressMenus(*window->menuBar());
    }
    ScreenFit::keep(*window);
    window->resize(ScreenFit::openingSize(*window, kind->size));
    open_[{id, key}] = window;
    std::erase_if(made_, [](const QPointer<QWidget>& made) { return made.isNull(); });
    made_.emplace_back(window);
    // Under whatever key the window has by then.
    auto forget = [this, window] {
        std::erase_if(open_, [window](const auto& entry) {
            return entry.second.isNull() || entry.second.data() == window;
        });
    };
    window->onClosed = forget;
    connect(window, &QObject::destroyed, this, forget);
    show(*window);
    return window;
}

} // namespace velmorin
