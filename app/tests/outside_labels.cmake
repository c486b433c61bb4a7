# A wrapping label of the app's words (SheetLook::wrappingLabel) lays out and shows the whole of its
# text, where an outsideLabel cuts outside text to a few lines and still copies it whole (a 10,000-
# character name took sixty lines of a sheet). The label takes only OwnWords, which the compiler makes
# only of literals and catalogue entries, or ComposedWords, the app's words put together as it runs:
# this check reads what each ComposedWords is made of, and fails on text that came in a record: a
# record's field (`entry.name`, `device->name`), an optional's value (`*problem`), a rule given a value
# (`GalleryText::itemLine(item)`), or a variable, whose words can't be read here. Literals, constants,
# numbers and rules without arguments are the app's own. Run as a script over the application's sources:
# cmake -DAPP=<app folder> -P outside_labels.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)
app_sources(all .cpp)
files_holding(sources "ComposedWords(" ${all})

# The text of a call's first argument, from just after its opening parenthesis.
function(first_argument text out)
    string(LENGTH "${text}" length)
    set(depth 0)
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${text}" ${at} 1 c)
        if(c STREQUAL "(" OR c STREQUAL "{" OR c STREQUAL "[")
            math(EXPR depth "${depth} + 1")
        elseif(c STREQUAL ")" OR c STREQUAL "}" OR c STREQUAL "]")
            if(depth EQUAL 0)
                break()
            endif()
            math(EXPR depth "${depth} - 1")
        elseif(c STREQUAL "," AND depth EQUAL 0)
            break()
        endif()
        math(EXPR at "${at} + 1")
    endwhile()
    string(SUBSTRING "${text}" 0 ${at} argument)
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    # Literals and comments hold no text of a record; a ";" would split the text into a list.
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" content "${content}")
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    string(REPLACE ";" "," content "${content}")
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    # Made any other way than by a call the check reads: in braces, or as a variable given its words.
    string(REGEX MATCHALL "ComposedWords[ \n]*{|ComposedWords[ \n]+[A-Za-z_][A-Za-z0-9_]*[ \n]*[({=]" unread "${content}")
    foreach(made IN LISTS unread)
        string(APPEND faults "\n  ${relative}: ${made}")
    endforeach()
    while(TRUE)
        string(FIND "${content}" "ComposedWords(" found)
        if(found EQUAL -1)
            break()
        endif()
        math(EXPR start "${found} + 14")
        string(SUBSTRING "${content}" ${start} 600 rest)
        string(SUBSTRING "${content}" ${start} -1 content)
        first_argument("${rest}" argument)
        string(REGEX REPLACE "[ \n]+" " " argument "${argument}")
        string(STRIP "${argument}" argument)
        set(outside FALSE)
        # A record's field, or a value taken out of an optional or a pointer.
        if(argument MATCHES "[A-Za-z_)][ ]*(\\.|->)[ ]*[A-Za-z_]" OR argument MATCHES "(^|[(, +])\\*[ ]*[A-Za-z_]")
            set(outside TRUE)
        endif()
        # A rule given a value, or a variable converted; a number made a text is the app's own.
        string(REGEX MATCHALL "[A-Za-z0-9_]+\\([ ]*[a-z_][A-Za-z0-9_]*[ ]*[,)]" calls "${argument}")
        foreach(call IN LISTS calls)
            if(NOT call MATCHES "^number\\(")
                set(outside TRUE)
            endif()
        endforeach()
        # A variable alone, whose words the check can't read.
        if(argument MATCHES "^[a-z_][A-Za-z0-9_]*$")
            set(outside TRUE)
        endif()
        if(outside)
            string(APPEND faults "\n  ${relative}: ComposedWords(${argument}")
        endif()
    endwhile()
endforeach()

if(faults)
    message(FATAL_ERROR "Outside text, or words the check can't read, composed into a wrappingLabel, shown whole; show outside text with SheetLook::outsideLabel, which cuts it:${faults}")
endif()
