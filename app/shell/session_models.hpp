#pragma once
// What each window is given of the session: the models it shows, gathered in one place at the top of
// the application, so that the windows themselves never reach for the whole session.
#include "app/im/im_window.hpp"
#include "app/people/find_people_window.hpp"
#include "app/people/profile_window.hpp"

namespace velmorin {

class ChatClient;

namespace SessionModels {

IMWindow::Models imWindow(ChatClient& client);
ProfileWindow::Models profileWindow(ChatClient& client);
FindPeopleWindow::Models findPeopleWindow(ChatClient& client);

} // namespace SessionModels
} // namespace velmorin
