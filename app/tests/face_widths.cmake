# Fails when a sheet, a window or a part of one is given a width in pixels of its own rather than
# through FaceSizes, the one place that grows and shrinks a standard face's width with the face the
# widget wears: the 380 px account sheets kept the looks' width under a skin's 15-point face and cut or
# wrapped their words. A literal of ten pixels or more, or a width constant, handed to a widget's fixed,
# least or most width is found; a width measured from the text, or none (0), is not. Run as a script over
# the application's sources:
# cmake -DAPP=<app folder> -P face_widths.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("set(Fixed|Minimum|Maximum)Width[ ]*\\([ ]*([0-9][0-9]|[A-Za-z_:]*[Ww]idth[ ]*[-+*/)])"
             "/app/widgets/sizes/face_sizes\\.cpp$"
             "A width in pixels of the standard face alone; hold it with FaceSizes, which gives it in the face the widget wears")
