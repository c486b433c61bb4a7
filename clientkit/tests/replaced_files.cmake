# Fails when a store replaces a file by hand rather than through the one writer: QSaveFile renamed an
# empty temporary over the member's settings on a full disk (its buffered write said it had written,
# the flush that failed went unnoticed), and an ofstream or a rename of a temporary does the same. Every
# file the client kit keeps is written with FileReplacement::replace, which checks every write, flushes
# and keeps the old file whole on any failure; a file or folder moved to a name of its own goes through
# FileReplacement::moveToFreeName, or renameat2 with RENAME_NOREPLACE, which can't go over anything. A
# stream that only appends (the diagnostic log) replaces nothing. Run as a script over the client kit's
# sources: cmake -DAPP=<clientkit folder> -DROOT=<the project's folder> -P replaced_files.cmake
cmake_minimum_required(VERSION 3.25)
include(${ROOT}/app/tests/forbidden_lines.cmake)

set(replacing "QSaveFile|ofstream|(^|[^A-Za-z0-9_>])::[ ]*rename(at)?[ ]*\\(|(fs|filesystem|std|QFile|QDir)::rename[ ]*\\(|renameat2?[ ]*\\(")
set(replacingNothing "ios::app|RENAME_NOREPLACE")
app_sources(sources .cpp .hpp)
list(FILTER sources EXCLUDE REGEX "/clientkit/platform/file_replacement\\.cpp$")
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" found REGEX "${replacing}")
    foreach(line IN LISTS found)
        if(NOT line MATCHES "${replacingNothing}")
            file(RELATIVE_PATH relative "${APP}/.." "${source}")
            add_fault("${relative}" "${line}")
        endif()
    endforeach()
endforeach()
fail_on_faults("A file replaced by hand; write it with FileReplacement::replace (clientkit/platform/file_replacement.hpp), "
               "the one writer, which keeps the old file whole and tells the member when it can't, or move it to a "
               "free name with FileReplacement::moveToFreeName")
