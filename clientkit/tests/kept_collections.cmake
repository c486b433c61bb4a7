# Fails when a class the session's dispatch writes into (the session and its models, the encryption
# client, the outside networks) holds a collection whose type says nothing of its bound. A server that
# sends a new name, room, chat or id each time grows such a collection for ever: roomState for rooms
# never entered, groupChat for chats never joined, typing from new names all did, each through a member
# nobody had thought of. So every collection member there says in its type why it stays bounded:
#   Keeping::KeptMap / Keeping::KeptSet (protocol/keeping/kept.hpp), the one keeping rule: the newest N;
#   Keeping::WaitingList<…, N>, entries waiting for the member's answer: past N the newer are refused;
#   Keeping::MemberKeyed<…>, keyed by what the member listed (buddies, rooms asked for, windows opened);
#   Keeping::ReplacedWhole<…>, replaced whole by one message and never added to.
# An alias (`using X = …`) declared in the folders read counts as what it names. A type alias is the
# marker, not a comment, because it is read where the member's type is and can't drift from it.
# Members are read at a class's own indentation (four spaces, as clang-format lays them out), so an
# inline function's locals are left alone; a line with "(" declares a function, and a function at
# namespace scope is read past whole. The members listed in PENDING (one "path: name" a line) are older
# ones still bounded by hand, to become keeping types; a
# line there that names no such member fails too, so the list only shrinks.
# Run as a script: cmake -DAPP=<clientkit folder> -DROOT=<the project's folder> [-DENGINES=<oscar folder>]
#   [-DPENDING=<file>] -P kept_collections.cmake
cmake_minimum_required(VERSION 3.25)
include(${ROOT}/app/tests/forbidden_lines.cmake)

# The session's own headers and its models; the encryption client and the outside networks whole; the
# OSCAR and TOC engines' sessions (ENGINES, the oscar folder, which the outside networks drive). The
# session's records and the engines' values are values a message carries, bounded by the message.
if(NOT ENGINES)
    set(ENGINES "${APP}/oscar")
endif()
file(GLOB headers "${APP}/session/*.hpp")
foreach(folder IN ITEMS session/models e2e outside)
    file(GLOB_RECURSE found "${APP}/${folder}/*.hpp")
    list(APPEND headers ${found})
endforeach()
foreach(folder IN ITEMS session toc)
    file(GLOB found "${ENGINES}/${folder}/*.hpp")
    list(FILTER found EXCLUDE REGEX "_values\\.hpp$")
    list(APPEND headers ${found})
endforeach()

set(collection "std::(map|unordered_map|multimap|set|unordered_set|multiset|vector|deque|list)<|Q(Hash|Map|MultiHash|MultiMap|Set|List|Vector)<|QStringList[ ]")

# The aliases first: one naming a collection is one.
set(aliases "")
foreach(header IN LISTS headers)
    file(STRINGS "${header}" declared REGEX "^[ ]*using [A-Za-z0-9_]+ = ")
    foreach(line IN LISTS declared)
        if(line MATCHES "^[ ]*using ([A-Za-z0-9_]+) = (.*)$")
            set(name "${CMAKE_MATCH_1}")
            if(CMAKE_MATCH_2 MATCHES "^(${collection})")
                list(APPEND aliases "${name}")
            endif()
        endif()
    endforeach()
endforeach()
set(typed "${collection}")
if(aliases)
    list(REMOVE_DUPLICATES aliases)
    list(JOIN aliases "|" names)
    set(typed "${collection}|(${names})[ ]")
endif()

set(pending "")
if(PENDING)
    file(STRINGS "${PENDING}" pending REGEX "^[^#]")
endif()
set(listed "")
set(faults "")
foreach(header IN LISTS headers)
    file(RELATIVE_PATH relative "${APP}" "${header}")
    if(header MATCHES "^${ENGINES}/")
        file(RELATIVE_PATH relative "${ENGINES}/.." "${header}")
    endif()
    if(relative MATCHES "^tests/")
        continue()
    endif()
    file(STRINGS "${header}" lines)
    set(inFunction OFF)
    set(inSignature OFF)
    foreach(line IN LISTS lines)
        # A function at namespace scope (a template's, say) is laid out at the indentation of a class's
        # members: its body, from its signature to its closing brace, declares locals, not members.
        if(inFunction)
            if(line MATCHES "^}")
                set(inFunction OFF)
            endif()
            continue()
        endif()
        if(NOT inSignature AND line MATCHES "^[A-Za-z].*\\("
           AND NOT line MATCHES "^(template <[^>]*> )?(class|struct|union|enum|namespace|using|typedef) "
           AND NOT line MATCHES "^[A-Z0-9_]+\\(")
            set(inSignature ON)
        endif()
        if(inSignature)
            if(line MATCHES "}[ ]*(//.*)?$" OR line MATCHES ";[ ]*(//.*)?$")
                set(inSignature OFF)
            elseif(line MATCHES "{[ ]*$")
                set(inSignature OFF)
                set(inFunction ON)
            endif()
            continue()
        endif()
        if(NOT line MATCHES "^    (mutable )?(${typed})[^(]*;[ ]*(//.*)?$")
            continue()
        endif()
        string(REGEX REPLACE "[ ]*//.*$" "" line "${line}")
        string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ ]*(\\{[^}]*\\}|=[^;]*)?;$" declared "${line}")
        set(key "${relative}: ${CMAKE_MATCH_1}")
        list(FIND pending "${key}" at)
        if(at EQUAL -1)
            add_fault("${relative}" "${line}")
        else()
            list(APPEND listed "${key}")
        endif()
    endforeach()
endforeach()
foreach(key IN LISTS pending)
    list(FIND listed "${key}" at)
    if(at EQUAL -1)
        set(faults "${faults}\n  ${key} (listed as pending, but no such member is left: take it off the list)")
    endif()
endforeach()
fail_on_faults("A collection a message can add to, with no bound in its type: keep it in a Keeping::KeptMap or "
               "Keeping::KeptSet (protocol/keeping/kept.hpp), the one keeping rule, or a Keeping::WaitingList when "
               "each entry waits for the member's answer, or declare it "
               "Keeping::MemberKeyed<...> when it is keyed by what the member listed, or Keeping::ReplacedWhole<...> "
               "when one message replaces it whole")
