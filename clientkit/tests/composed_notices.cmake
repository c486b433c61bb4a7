# Fails when the session composes a notice, a refusal or a label by joining its own words to a record's
# text by hand ("Couldn't open " + app.name, message.name + " didn't accept …", "Join " + game) rather than
# as a Sentence with the text an outside piece of its own: joined, a window can only cut and isolate the
# sentence as one text, so a 10,000-character name takes the words after it away, and a label's words
# before a name are cut and turned with it. The app's rule (app/tests/hand_built_sentences.cmake)
# run over the session's sources, less what the session only writes to its log.
# Run as a script: cmake -DSESSION=<clientkit/session> -DROOT=<the project's folder> -DWORK=<a scratch folder>
#   -P composed_notices.cmake
cmake_minimum_required(VERSION 3.25)

set(copy "${WORK}/composed_notices")
file(REMOVE_RECURSE "${copy}")
file(GLOB_RECURSE sources "${SESSION}/*.cpp")
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    # A log line is never shown: its statement goes, up to its ";".
    string(REGEX REPLACE "Log::[A-Za-z0-9_]+\\(\\)[.][A-Za-z]+\\([^;]*;" ";" content "${content}")
    # A log of its own (a class named "…Log", as UndecodableLineLog) writes only to the diagnostic log:
    # each of its functions, defined at a line's start, goes up to the "}" that closes it there.
    set(content "\n${content}")
    while(content MATCHES "\n[^ \n{}][^\n{}]*[A-Za-z]Log::[A-Za-z_~]+\\([^\n]*")
        set(definition "${CMAKE_MATCH_0}")
        string(FIND "${content}" "${definition}" start)
        string(SUBSTRING "${content}" ${start} -1 rest)
        # A function of one line ends on it.
        string(LENGTH "${definition}" end)
        if(NOT definition MATCHES "}[ ]*$")
            string(FIND "${rest}" "\n}" end)
            if(end EQUAL -1)
                break()
            endif()
            math(EXPR end "${end} + 2")
        endif()
        string(SUBSTRING "${content}" 0 ${start} head)
        string(SUBSTRING "${rest}" ${end} -1 tail)
        set(content "${head}${tail}")
    endwhile()
    file(RELATIVE_PATH relative "${SESSION}" "${source}")
    file(WRITE "${copy}/session/${relative}" "${content}")
endforeach()
set(APP "${copy}/session")
include("${ROOT}/app/tests/hand_built_sentences.cmake")
