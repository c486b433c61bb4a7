# Fails when a window sets the text of a line that says why something failed itself, rather than
# through FailureLine::show, the one place that cuts it to a few lines with the whole in its tooltip:
# a 10,000-character error from the server laid out whole made a pane's failure as tall as the pane. A
# failure line is found by its name, as the windows name them (`failed_`, `error_`, `problemLine_`,
# `self->refusal_`). Run as a script over the application's sources:
# cmake -DAPP=<app folder> -P failure_lines.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
forbid_lines("([Ff]ail|[Ee]rror|[Pp]roblem|[Rr]efus)[A-Za-z0-9_]*[ ]*(->|\\.)[ ]*(setText|setPlainText)[ ]*\\("
             "/app/widgets/text/failure_line\\.cpp$"
             "A failure line's text set whole; show it with FailureLine::show, which cuts it")
# A window's own label that cuts the server's words to a paragraph (setCutText(..., Shape::paragraph,
# paragraphBounds)) shows a refusal eight lines tall with no tooltip: a refusal is a failure line, and
# other outside paragraphs go through the widgets that show them (SheetLook, AdminLook::text, alerts).
forbid_lines("setCutText\\(.*Shape::paragraph.*paragraphBounds|^[ ]*OutsideText::paragraphBounds\\)"
             "/app/widgets/|/app/admin/admin_look\\.cpp$"
             "A server's paragraph cut in a window's own label; show a refusal with FailureLine::show")
