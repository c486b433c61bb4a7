/*
 * Gathers, for each window or pane, the parts of one ChatClient it works with, so that a window is
 * given those parts and not the whole client. The functions keep nothing between calls except one
 * shared set of timers. Bundles nest where windows do: the main window's holds those of its form
 * and buddy list, and the settings window's holds the privacy pane's. Members are named in the
 * order their struct declares them, which C++ requires.
 */
#include "app/shell/session_models.hpp"

#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QPointer>

#include <chrono>

namespace velmorin::SessionModels {
namespace {

// The windows' waits and ticks run on the system's clock. Kept to the end of the process: the windows
// given it may close after main() returns.
SystemTimers& systemTimers() {
    // Made on the first call and shared by the admin and room windows. It is allocated and never
    // deleted, so no destructor runs at exit while a window could still hold it.
    static SystemTimers& timers = *new SystemTimers;
    return timers;
}

} // namespace

IMWindow::Models imWindow(ChatClient& client) {
    return {.conversations = client.conversations(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .apps = client.apps(),
            .encryption = client.encryption(),
            .server = server(client),
            .connection = client.connectionStatus()};
}

BuddyListWindow::Models buddyListWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .account = client.account(),
            .apps = client.apps(),
            .operators = client.operators(),
            .conversations = client.conversations(),
            .uploads = client.uploads(),
            .groupChats = client.groupChats(),
            .connection = client.connectionStatus(),
            .session = client.controls()};
}

// Gives a function that asks the client at each call instead of a name read once, so a window left
// open follows the session to another server or to none.
LinkWarning::ServerSource server(const ChatClient& client) {
    // The pointer clears itself when the client is destroyed, so a window that outlives the client
    // gets no server instead of reading a dead object.
    const QPointer<const ChatClient> session(&client);
    return [session]() -> std::optional<std::string> {
        return session ? session->connectedServer() : std::nullopt;
    };
}

HostChatWindow::Models hostChatWindow(ChatClient& client, UserDefaults& defaults) {
    // The defaults come from the caller because they are not part of the client.
    return {.operators = client.operators(), .defaults = defaults, .server = server(client)};
}

AdminModels admin(ChatClient& client) {
    return {.operators = client.operators(),
            .account = client.account(),
            .connection = client.connectionStatus(),
            .timers = systemTimers(),
            .openApp = [&client](const std::string& app, const std::string& link) {
                // Holds a plain reference, unlike the server source, so the client must still
                // exist whenever this is called.
                client.apps().openApp(app, link);
            }};
}

ProfileWindow::Models profileWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .conversations = client.conversations(),
            .server = server(client),
            .apps = client.apps()};
}

GroupChatWindow::Models groupChatWindow(ChatClient& client) {
    return {.groupChats = client.groupChats(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .connection = client.connectionStatus(),
            .server = server(client)};
}

FindPeopleWindow::Models findPeopleWindow(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .account = client.account(),
            .conversations = client.conversations()};
}

// The scene ticks on the system's timers and reads the app's clock.
RoomWindow::Models roomWindow(ChatClient& client) {
    // The clock takes the function that tells the time, not a reading made here, so the scene gets
    // the current time whenever it asks.
    return {.rooms = client.rooms(),
            .buddyList = client.buddyList(),
            .account = client.account(),
            .operators = client.operators(),
            .uploads = client.uploads(),
            .connection = client.connectionStatus(),
            .clock = SceneView::Clock{.timers = systemTimers(), .now = ScreenClock::now},
            .server = server(client)};
}

DirectoryWindow::Models directoryWindow(ChatClient& client) {
    return {.rooms = client.rooms(), .connection = client.connectionStatus()};
}

PrivacySettingsPane::Models privacySettings(ChatClient& client) {
    return {.account = client.account(),
            .buddyList = client.buddyList(),
            .connection = client.connectionStatus()};
}

SignOnForm::Models signOnForm(ChatClient& client) {
    return {.connection = client.connectionStatus(), .session = client.controls()};
}

AppMenus::Models appMenus(ChatClient& client) {
    return {.buddyList = client.buddyList(),
            .conversations = client.conversations(),
            .groupChats = client.groupChats(),
            .connection = client.connectionStatus(),
            .session = client.controls()};
}

SettingsModels settingsWindow(ChatClient& client) {
    // The privacy pane's bundle is built from the same client, so the pane and the window around
    // it see one connection status.
    return {.encryption = client.encryption(),
            .privacy = privacySettings(client),
            .connection = client.connectionStatus()};
}

MainWindow::Models mainWindow(ChatClient& client) {
    // The bundles for both contents are filled at once, because the window changes between form
    // and buddy list as the connection changes and has no client to ask later. Most members are
    // references, so the client must outlive the window.
    return {.connection = client.connectionStatus(),
            .session = client.controls(),
            .buddyList = client.buddyList(),
            .operators = client.operators(),
            .encryption = client.encryption(),
            .apps = client.apps(),
            .conversations = client.conversations(),
            .server = server(client),
            .signOnForm = signOnForm(client),
            .buddyListWindow = buddyListWindow(client)};
}

} // namespace velmorin::SessionModels
