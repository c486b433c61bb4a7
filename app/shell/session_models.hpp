#pragma once
// What each window is given of the session: the models it shows, gathered in one place at the top of
// the application, so that the windows themselves never reach for the whole session.
#include "app/account/privacy_settings_pane.hpp"
#include "app/admin/admin_models.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/im_window.hpp"
#include "app/people/find_people_window.hpp"
#include "app/people/profile_window.hpp"
#include "app/rooms/directory_window.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/sign_on_form.hpp"

namespace velmorin {

class ChatClient;

namespace SessionModels {

IMWindow::Models imWindow(ChatClient& client);
BuddyListWindow::Models buddyListWindow(ChatClient& client);
// The signed-on server as "host:port" while the session lives, for the gate of links.
LinkWarning::ServerSource server(const ChatClient& client);
AdminModels admin(ChatClient& client);
HostChatWindow::Models hostChatWindow(ChatClient& client, UserDefaults& defaults);
ProfileWindow::Models profileWindow(ChatClient& client);
FindPeopleWindow::Models findPeopleWindow(ChatClient& client);
GroupChatWindow::Models groupChatWindow(ChatClient& client);
RoomWindow::Models roomWindow(ChatClient& client);
DirectoryWindow::Models directoryWindow(ChatClient& client);
PrivacySettingsPane::Models privacySettings(ChatClient& client);
SignOnForm::Models signOnForm(ChatClient& client);
AppMenus::Models appMenus(ChatClient& client);
SettingsModels settingsWindow(ChatClient& client);
MainWindow::Models mainWindow(ChatClient& client);

} // namespace SessionModels
} // namespace velmorin
