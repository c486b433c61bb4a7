# Precompiled headers: what nearly every file of a target includes (the standard library, Qt, GoogleTest,
# the JSON library, the record coding, the session) is compiled once per target instead of once per file.
# A module's test programs share one set, compiled by a small object library of their own
# (velmorin_shared_headers), so no program waits for another to be built.
#
# The compiler reads a precompiled set as a system header, without warnings, so a library precompiles
# only outside headers: our own headers are compiled with every warning by the library files that include
# them, and only test programs precompile them too.
#
# Headers are named as the code includes them (<QObject>, "protocol/records/coding/json_coding.hpp"),
# never by their path: the generated header then reads the same in every checkout.

# Measured one file at a time without the compiler cache: a session test file spends about 11 of its 25 s
# reading the session's, Qt's and GoogleTest's headers, and takes 13.6 s with them precompiled (the set is
# made once, in 18 s and 1.1 GB); a window-shaped file (the compile probe) 5.3 s instead of 8.9. With the
# unity batches (cmake/UnityBatches.cmake) each batch reads the set once. Every module precompiles by
# default; -DVELMORIN_PRECOMPILE_HEADERS=OFF with -DVELMORIN_PRECOMPILE_MODULES=... chooses the modules.
option(VELMORIN_PRECOMPILE_HEADERS "Precompile in every module, not only those VELMORIN_PRECOMPILE_MODULES names" ON)
set(VELMORIN_PRECOMPILE_MODULES "" CACHE STRING "Modules (top folders) whose targets precompile their common headers")

# velmorin_precompiles(VAR [MODULE module]) — sets VAR to whether targets of the current folder's module
# (or of MODULE) precompile their headers.
function(velmorin_precompiles var)
    cmake_parse_arguments(ARG "" "MODULE" "" ${ARGN})
    if(NOT ARG_MODULE)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        string(REGEX REPLACE "/.*" "" ARG_MODULE "${folder}")
    endif()
    if(VELMORIN_PRECOMPILE_HEADERS OR ARG_MODULE IN_LIST VELMORIN_PRECOMPILE_MODULES)
        set(${var} ON PARENT_SCOPE)
    else()
        set(${var} OFF PARENT_SCOPE)
    endif()
endfunction()

set(VELMORIN_HEADERS_STD
    <algorithm> <array> <chrono> <cstddef> <cstdint> <functional> <map> <memory> <optional> <set> <stdexcept>
    <string> <string_view> <unordered_map> <utility> <variant> <vector>)
set(VELMORIN_HEADERS_RECORDS [["protocol/records/coding/record.hpp"]] [["protocol/unicode/unicode.hpp"]])
set(VELMORIN_HEADERS_JSON <nlohmann/json.hpp> [["protocol/records/coding/json_coding.hpp"]])

# A set made in one checkout and taken from the compiler cache by another holds the first one's headers by their
# full path: a `#pragma once` there would not know the second checkout's copy of the same header and let
# it be read again (a redefinition). Include guards are macros, which the set carries, so each of our
# headers a set reaches keeps one; the configure step refuses a set that reaches one without.
function(velmorin_check_guards)
    set(waiting ${ARGN})
    set(seen "")
    while(waiting)
        list(POP_FRONT waiting header)
        if(header IN_LIST seen OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
            continue()
        endif()
        list(APPEND seen ${header})
        file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^#(pragma once|ifndef|include \")")
        if(lines MATCHES "#pragma once" OR NOT lines MATCHES "^#ifndef")
            message(FATAL_ERROR "${header} is in a precompiled set: it needs an include guard, not #pragma once")
        endif()
        string(REGEX MATCHALL "#include \"[^\"]+\"" included "${lines}")
        foreach(include IN LISTS included)
            string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" include "${include}")
            list(APPEND waiting ${include})
        endforeach()
    endwhile()
endfunction()
velmorin_check_guards(protocol/records/coding/record.hpp protocol/unicode/unicode.hpp
                      protocol/records/coding/json_coding.hpp)
set(VELMORIN_HEADERS_GTEST <gtest/gtest.h>)
set(VELMORIN_HEADERS_QT_CORE <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QTimer> <QUrl> <QVariant>)
set(VELMORIN_HEADERS_QT_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QPushButton> <QVBoxLayout>
    <QWidget>)
set(VELMORIN_HEADERS_QT_TEST <QSignalSpy> <QTest>)

# velmorin_precompile_headers(TARGET [AS_MODULE module] HEADERS...) — TARGET compiles HEADERS once, ahead of
# each of its files, if its module (or the one AS_MODULE names) precompiles.
function(velmorin_precompile_headers target)
    cmake_parse_arguments(ARG "" "AS_MODULE" "" ${ARGN})
    if(ARG_AS_MODULE)
        velmorin_precompiles(precompiles MODULE ${ARG_AS_MODULE})
    else()
        velmorin_precompiles(precompiles)
    endif()
    if(precompiles AND TARGET ${target})
        target_precompile_headers(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# velmorin_shared_headers(NAME LIBS libs... HEADERS headers...) — an object library that compiles HEADERS
# with the flags that linking LIBS gives, for programs built with the same flags to reuse
# (velmorin_test(... HEADERS_FROM NAME)).
function(velmorin_shared_headers name)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    velmorin_precompiles(precompiles)
    if(NOT precompiles OR NOT VELMORIN_BUILD_TESTS)
        return()
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Only here to carry the precompiled headers that ${name} shares.\n")
    endif()
    add_library(${name} OBJECT ${source})
    # Linked like a test program, so that the flags are those of the programs that reuse its headers.
    target_link_libraries(${name} PRIVATE velmorin_options ${ARG_LIBS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF AUTOMOC OFF)
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()
