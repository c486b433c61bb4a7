# Fails when a window, banner, card or menu holds the whole session rather than the models it shows: a
# window takes its Models, filled in app/shell/session_models.cpp, and asks for what the session owns
# through the model that owns it (SessionControls, ConnectionStatus and the session's models). A session
# taken by reference or by pointer, or kept in a QPointer, is found; a type of the session's named
# (ChatClient::SignOnDetails) is not. Only the files that make the windows from the session hold it: the
# application, the models' filling, the window registry that makes every kind of window from it (and
# closes them as the session ends), and the screenshot mode's sample sessions. Run as a script over
# the application's sources:
# cmake -DAPP=<app folder> -P session_in_windows.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("ChatClient[ ]*[&*]|<[ ]*(const[ ]+)?ChatClient[ ]*>"
             "/app/(shell/(velmorin_app|session_models)\\.[ch]pp|frame/window_registry\\.[ch]pp|screenshots/[a-z_]+\\.[ch]pp|main\\.cpp)$"
             "A window holds the whole session; take the models it shows in its Models (app/shell/session_models.cpp) and ask through the model that owns the state")
