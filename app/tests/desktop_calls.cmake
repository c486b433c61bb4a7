# Fails when a window calls the desktop itself rather than through DesktopCalls, the one place that
# says in the asking window when nothing on the desktop answered: "Forgot your password?", the House
# Rules and Show Chat Logs in File Manager did nothing at all where no browser or file manager was set
# up, and Export Diagnostic Log opened its panel wherever the program was started. A link opened, a
# label left to open its own links, and a file panel made by hand are found. Run as a script over the
# application's sources:
# cmake -DAPP=<app folder> -P desktop_calls.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("QDesktopServices::|setOpenExternalLinks[ ]*\\([ ]*true|new QFileDialog|QFileDialog::get"
             "/app/platform/desktop_calls\\.cpp$"
             "The desktop called by hand; go through DesktopCalls, which says in the window when it fails and starts panels in the member's folders")
