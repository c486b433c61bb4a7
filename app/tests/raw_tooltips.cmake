# Fails when a window shows a tooltip itself rather than through PlainByDefault::showTip, the one place
# that cuts it to a tooltip's few lines: a 100,000-character away message shown whole made a tooltip
# as wide and tall as Qt lets a window be. Run as a script over the application's sources:
# cmake -DAPP=<app folder> -P raw_tooltips.cmake
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("QToolTip::showText" "/app/widgets/text/plain_by_default\\.cpp$"
             "A tooltip shown whole; show it with PlainByDefault::showTip, which cuts it")
