# Fails when a window places a pop-up by hand rather than through PopupPlacement, the one place that
# keeps it on the screen: the avatar picker, hung at its button by hand, ran 25 points past the screen
# with the buddy list at its right edge, and the lock's details, centred on the lock, cut the safety
# number. A point of the screen is only ever wanted to place a pop-up at, so a widget's point turned
# into one is found wherever it is, as is a menu popped or run at a point. Run as a script over the
# application's sources:
# cmake -DAPP=<app folder> -P popup_placement.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("mapToGlobal|(->|\\.)[ ]*popup[ ]*\\(|(->|\\.)[ ]*exec[ ]*\\([^)]*([Gg]lobal|QCursor)"
             "/app/widgets/layout/popup_placement\\.cpp$"
             "A pop-up placed by hand; show it with PopupPlacement, which keeps it on the screen")
