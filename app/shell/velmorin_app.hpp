#pragma once
// The application object: its constructor is the whole start-up, in order, before any window
// exists; start() then opens the main window and finishes launching.
#include "app/screenshots/snapshots.hpp"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenuBar;

namespace velmorin {

class AppDelegate;
class AppMenus;
class ChatClient;
class MainWindow;
class Networks;
class UserDefaults;
class WindowRegistry;

class VelmorinApp : public QObject {
    Q_OBJECT

public:
    // `arguments` is what is left once Qt took its own options. Settings are the installation's
    // unless given.
    explicit VelmorinApp(std::vector<std::string> arguments, UserDefaults* defaults = nullptr,
                         QObject* parent = nullptr);
    ~VelmorinApp() override;

    // Opens the first window, routes the items the start was given, and finishes launching.
    void start();
    // Every quit (the menu, the last window, SIGTERM, SIGINT, SIGHUP): the delegate decides what to keep,
    // then the windows close and the loop ends, whatever sheet is open.
    void quit();
    // The status a quit asked for, once one has: a signal handled while the program starts comes before
    // the event loop, where exit() does nothing.
    std::optional<int> quitStatus() const { return quitStatus_; }
    // A second start without arguments.
    void reopen();
    // Links and files from the desktop or another start.
    void openItems(const std::vector<QString>& urls);

    bool inScreenshotMode() const { return screenshotDirectory_.has_value(); }
    ChatClient& client() { return *client_; }
    WindowRegistry& windows() { return *windows_; }
    AppMenus& menus() { return *menus_; }
    AppDelegate& delegate() { return *delegate_; }
    MainWindow* mainWindow() const;

    // One line per menu of the main window's menu bar, on standard output.
    static void printMenus(const QMenuBar* bar);

private:
    std::vector<std::string> arguments_;
    UserDefaults& defaults_;
    std::unique_ptr<AppDelegate> delegate_;
    // The one outside-network store, shared with the session.
    std::shared_ptr<Networks> networks_;
    std::unique_ptr<ChatClient> client_;
    std::unique_ptr<WindowRegistry> windows_;
    std::unique_ptr<AppMenus> menus_;
    std::optional<QString> screenshotDirectory_;
    // Screenshot mode's private skins folder, removed when the application ends.
    std::unique_ptr<Snapshots::SkinFolder> snapshotSkins_;
    bool quitting_ = false;
    std::optional<int> quitStatus_;
};

} // namespace velmorin
