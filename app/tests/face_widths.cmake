# Fails when a sheet, a window or a part of one is given a width in pixels of its own rather than
# through FaceSizes, the one place that grows and shrinks a standard face's width with the face the
# widget wears: the 380 px account sheets kept the looks' width under a skin's 15-point face and cut or
# wrapped their words. A literal of ten pixels or more, a width constant, or another widget's width less
# such a literal, handed to a widget's fixed, least or most width or to a table's column is found; a
# width measured from the text, or none (0), is not. Run as a script over the application's sources:
# cmake -DAPP=<app folder> -P face_widths.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
# A width taken from another widget's less a number (`sheet.width() - 40`) is the same number in
# another guise, and a table's column width (setColumnWidth, resizeSection, setDefaultSectionSize) is a
# width too.
forbid_lines("(set(Fixed|Minimum|Maximum)Width[ ]*\\([ ]*([0-9][0-9]|[A-Za-z_:]*[Ww]idth[ ]*[-+*/)]|[A-Za-z_:.>()-]*[Ww]idth\\(\\)[ ]*[-+][ ]*[0-9][0-9]))|((setColumnWidth|resizeSection)[ ]*\\([^,]*,[ ]*[0-9][0-9])|(setDefaultSectionSize[ ]*\\([ ]*[0-9][0-9])"
             "/app/widgets/sizes/face_sizes\\.cpp$"
             "A width in pixels of the standard face alone; hold it with FaceSizes, which gives it in the face the widget wears")
