# Fails when a window shows a tooltip itself rather than through PlainByDefault::showTip, the one place
# that cuts it to a tooltip's few lines: a 100,000-character away message shown whole made a tooltip
# as wide and tall as Qt lets a window be. Run as a script over the application's sources:
# cmake -DAPP=<app folder> -P raw_tooltips.cmake
file(GLOB_RECURSE sources "${APP}/*.cpp" "${APP}/*.hpp")
list(FILTER sources EXCLUDE REGEX "/app/tests/")
list(FILTER sources EXCLUDE REGEX "/app/widgets/plain_by_default\\.cpp$")

set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" shows REGEX "QToolTip::showText")
    if(shows)
        file(RELATIVE_PATH relative "${APP}/.." "${source}")
        foreach(line IN LISTS shows)
            string(STRIP "${line}" line)
            string(APPEND faults "\n  ${relative}: ${line}")
        endforeach()
    endif()
endforeach()

if(faults)
    message(FATAL_ERROR "A tooltip shown whole; show it with PlainByDefault::showTip, which cuts it:${faults}")
endif()
