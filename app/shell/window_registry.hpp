#pragma once
// Every window the program shows, one row per scene, and the registry that opens them: open(id, value)
// raises the window with that identifier and value or makes one, wraps its content in the colorway
// and gives it the application's menus. "No value" is one value of its own.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace velmorin {

class AppMenus;
class ChatClient;
class UserDefaults;
class WindowRegistry;

// What a scene's content is made from.
struct SceneContext {
    ChatClient& client;
    UserDefaults& defaults;
    WindowRegistry& windows;
};

struct Scene {
    enum class Kind { single, group, settings };

    std::string id;
    Kind kind;
    QString title;
    QSize size;
    // Whether the window is a candidate for coming back at the next start.
    bool restores;
    std::function<QWidget*(SceneContext&, const std::optional<std::string>& value)> content;

    // The scenes in declaration order; the first is the window opened at start.
    static const std::vector<Scene>& all();
    static const Scene* find(std::string_view id);
};

class WindowRegistry : public QObject {
    Q_OBJECT

public:
    WindowRegistry(ChatClient& client, UserDefaults& defaults, QObject* parent = nullptr);
    ~WindowRegistry() override;

    // The menus every window gets; none in tests that need no menu bar.
    void setMenus(const AppMenus* menus) { menus_ = menus; }

    // Opens or raises; null for an unknown identifier.
    QWidget* open(const std::string& id, const std::optional<std::string>& value = std::nullopt);
    QWidget* find(const std::string& id, const std::optional<std::string>& value = std::nullopt) const;
    std::vector<QWidget*> windows() const;

private:
    using Key = std::pair<std::string, std::optional<std::string>>;

    ChatClient& client_;
    UserDefaults& defaults_;
    const AppMenus* menus_ = nullptr;
    std::map<Key, QPointer<QWidget>> open_;
    // Every window made, also those closed and not yet deleted: none may outlive the session.
    std::vector<QPointer<QWidget>> made_;
};

} // namespace velmorin
