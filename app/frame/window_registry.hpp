#pragma once
// Every kind of window the program shows, one row each, and the registry that opens them: open(id, value)
// raises the window with that identifier and value or makes one, wraps its content in the colorway
// and gives it the application's menus. "No value" is one value of its own.
#include "clientkit/session/window_opening.hpp"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMenuBar;
class QWidget;

namespace velmorin {

class ChatClient;
class Networks;
class UserDefaults;
class WindowRegistry;

// What a window's content is made from.
struct WindowContext {
    ChatClient& client;
    UserDefaults& defaults;
    WindowRegistry& windows;
    Networks& networks;
};

struct WindowKind {
    // One window of the kind, one per value, or the settings window.
    enum class Shape { single, group, settings };
    // Whose the window is: a window that talks as the signed-on account closes when another signs on.
    enum class Owner { installation, account };
    // What a window of the kind does when the session it acts on ends: it follows the session's state
    // by itself (or holds none of it), it closes at a sign-off, or its content is told (session_bound.hpp)
    // and goes inert until a new sign-on rebuilds it.
    enum class AtSessionEnd { follows, closes, goesInert };

    std::string id;
    Shape shape;
    QString title;
    QSize size;
    // Whether the window is a candidate for coming back at the next start.
    bool restores;
    std::function<QWidget*(WindowContext&, const std::optional<std::string>& value)> content;
    // For kinds whose values name one thing in several spellings (a member's name in any case): the
    // spelling a window is kept and made under. None keeps the value as it is.
    std::string (*sameValue)(const std::string& value) = nullptr;
    Owner owner = Owner::installation;
    AtSessionEnd atSessionEnd = AtSessionEnd::follows;

    // The value a window of this kind is kept under: none for a single window.
    std::optional<std::string> keyFor(const std::optional<std::string>& value) const;

    // The kinds in declaration order; the first is the window opened at start.
    static const std::vector<WindowKind>& all();
    static const WindowKind* find(std::string_view id);
};

class WindowRegistry : public QObject {
    Q_OBJECT

public:
    WindowRegistry(ChatClient& client, UserDefaults& defaults, Networks& networks, QObject* parent = nullptr);
    // With an empty outside-network store of its own, for windows' tests.
    WindowRegistry(ChatClient& client, UserDefaults& defaults, QObject* parent = nullptr);
    ~WindowRegistry() override;

    Networks& networks() const { return networks_; }

    // Puts the menus every window gets into a new window's menu bar; none in tests that need no menu bar.
    using MenuFiller = std::function<void(QMenuBar& bar)>;
    void setMenus(MenuFiller fill) { fillMenus_ = std::move(fill); }

    // Opens or raises; null for an unknown identifier. A window the member asks for takes the keyboard;
    // one the session opens on its own comes forward without it and asks for attention.
    QWidget* open(const std::string& id, const std::optional<std::string>& value = std::nullopt,
                  WindowOpening opening = WindowOpening::byMember);
    QWidget* find(const std::string& id, const std::optional<std::string>& value = std::nullopt) const;
    // The thing a window shows is now known by another value (a room renamed): the same window is
    // found, and opened again, under the new one. A window that had the new value showed something
    // else under it (a room since closed): it is set aside, still open but found under no value, and
    // returned so that it can stop following that value.
    QWidget* rekey(const std::string& id, const std::string& from, const std::string& to);
    std::vector<QWidget*> windows() const;

private:
    using Key = std::pair<std::string, std::optional<std::string>>;

    void watchSession();
    void closeAccountWindows();
    // The one place a session's end and a new sign-on reach the windows, as each kind says.
    void followSession();

    ChatClient& client_;
    UserDefaults& defaults_;
    std::shared_ptr<Networks> ownNetworks_;
    Networks& networks_;
    MenuFiller fillMenus_;
    std::map<Key, QPointer<QWidget>> open_;
    // Windows rekeying set aside, by kind: found by no value, closed with their account all the same.
    std::vector<std::pair<std::string, QPointer<QWidget>>> setAside_;
    // Every window made, also those closed and not yet deleted: none may outlive the session.
    std::vector<QPointer<QWidget>> made_;
    // The contents told of the session's end and of each new sign-on.
    std::vector<QPointer<QWidget>> bound_;
    bool signedOn_ = false;
    bool signedOff_ = true;
};

} // namespace velmorin
