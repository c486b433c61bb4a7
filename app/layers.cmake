# Fails the build when a file of the application includes a header it must not: the windows reach
# the server only through the session's models, so the message sets stay out of app/.
# Run as a script: cmake -DSOURCES_FILE=<list> -DSTAMP=<file> -P layers.cmake
file(STRINGS "${SOURCES_FILE}" sources)
set(forbidden
    "clientkit/session/session_messages\\.hpp"
    "protocol/wire/client_message\\.hpp"
    "protocol/wire/server_message\\.hpp"
    "protocol/wire/messages/"
    "protocol/wire/sets/")
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        foreach(pattern IN LISTS forbidden)
            if(line MATCHES "[\"<]${pattern}")
                string(APPEND faults "\n  ${source}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "The application includes the message sets; a window calls its model's request instead:${faults}")
endif()
file(TOUCH "${STAMP}")
