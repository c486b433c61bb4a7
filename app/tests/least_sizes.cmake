# Fails when a window, a pane, a list or a field is held to a least or fixed size given by a number:
# `setMinimumSize(240, 420)` kept the main window's least size under what the sign-up page and the
# banner above it need, and `setMinimumHeight(150)` kept a room's conversation under a draft of several
# lines, so both were crushed or cut at a size the window allowed. A least or fixed size or height whose
# first or second figure is a literal of ten pixels or more, or another's height or width with such a
# literal added or taken away, is found; one measured from the text or the layout, or none (0), is not.
# A window's or pane's figure is a floor under its layout's need (LeastSize::atLeast), a field's height
# follows the face (FaceSizes::hold), and only a picture or tile is held to its size
# (LeastSize::picture). Widths alone are the face widths check's. Run as a script over the
# application's sources:
# cmake -DAPP=<app folder> -P least_sizes.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
set(size "(QSize[ ]*\\([ ]*)?")
set(figure "([0-9][0-9]|[A-Za-z_:.>()-]*([Hh]eight|[Ww]idth)\\(\\)[ ]*[-+][ ]*[0-9][0-9])")
forbid_lines("set(Minimum|Fixed)(Size|Height)[ ]*\\([ ]*${size}${figure}|set(Minimum|Fixed)Size[ ]*\\([^;]*,[ ]*${figure}"
             "/app/widgets/sizes/(face_sizes|least_size)\\.cpp$"
             "A least or fixed size in pixels by number, which the layout's need in another state (a page, a banner, a draft's lines) can't raise; give a window or pane its figure as a floor with LeastSize::atLeast, a field's height through FaceSizes::hold, and hold only a picture or tile with LeastSize::picture")
