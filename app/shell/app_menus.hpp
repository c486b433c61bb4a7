#pragma once
// The application's menus, made once and shown in the menu bar of every window: the application
// menu, Edit, Window and Help. Enabled states follow the session. The Window menu lists the
// conversations and group chats waiting for the member to open them (their windows were not opened
// for them), every one of them, buddies' first.
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QEvent;
class QMenu;
class QMenuBar;

namespace velmorin {

class BuddyList;
class ConnectionStatus;
class Conversations;
class GroupChats;
class SessionControls;
class UserDefaults;
struct WaitingConversation;
namespace WaitingMenuRules {
struct Page;
}

// What the menus ask of the application.
struct MenuCommands {
    // Opens or raises a window by its window kind ("main", "chatlogs", "settings", "im") and value.
    std::function<void(const std::string& id, const std::optional<std::string>& value)> openWindow;
    std::function<void()> quit;
};

class AppMenus : public QObject {
    Q_OBJECT

public:
    // What the menus list and follow: the waiting conversations and group chats by their senders, the
    // connection's server and state, and the tour.
    struct Models {
        const BuddyList& buddyList;
        const Conversations& conversations;
        const GroupChats& groupChats;
        const ConnectionStatus& connection;
        SessionControls& session;
    };

    AppMenus(Models models, UserDefaults& defaults, MenuCommands commands, QObject* parent = nullptr);
    ~AppMenus() override;

    // Adds the four menus to a window's menu bar.
    void addTo(QMenuBar& bar) const;
    // The item with this object name, for tests.
    QAction* action(const QString& objectName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildApplicationMenu();
    void buildEditMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    // Fills the waiting conversations' menu as it opens: a flood of senders costs nothing until then.
    void listWaiting();
    // A "More" submenu of `menu` for each page, filled as it opens: its conversations, or its narrower pages.
    void addWaitingPages(QMenu& menu, const std::shared_ptr<const std::vector<WaitingConversation>>& ordered,
                         const std::vector<WaitingMenuRules::Page>& pages);
    // One item for each of the page's conversations.
    void listWaiting(QMenu& menu, const std::vector<WaitingConversation>& ordered,
                     const WaitingMenuRules::Page& page);
    void followSession();
    void showAbout();
    void showChatLogFolder();

    Models models_;
    UserDefaults& defaults_;
    MenuCommands commands_;
    QMenu* application_;
    QMenu* edit_;
    QMenu* window_;
    QMenu* waiting_;
    QAction* waitingSeparator_ = nullptr;
    QMenu* help_;
};

} // namespace velmorin
