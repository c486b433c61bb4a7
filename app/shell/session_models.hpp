#pragma once
// What each window is given of the session: the models it shows, gathered in one place at the top of
// the application, so that the windows themselves never reach for the whole session.
#include "app/im/im_window.hpp"
#include "app/rooms/directory_window.hpp"
#include "app/rooms/room_window.hpp"

namespace velmorin {

class ChatClient;

namespace SessionModels {

IMWindow::Models imWindow(ChatClient& client);
RoomWindow::Models roomWindow(ChatClient& client);
DirectoryWindow::Models directoryWindow(ChatClient& client);

} // namespace SessionModels
} // namespace velmorin
