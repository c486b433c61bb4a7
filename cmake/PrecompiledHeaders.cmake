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
# never by their path: the generated header then reads the same in every checkout, and the compiler
# cache, told to accept precompiled headers (CMakeLists.txt), hits from another folder too.

# Off until a whole cold build shows the gain: compiled one at a time, a window-shaped file takes a third
# less with its set, but a protocol test file, whose cost is the code it instantiates rather than the
# headers it reads, a twentieth, and the session tests' set takes over a gigabyte to make.
option(VELMORIN_PRECOMPILE_HEADERS "Compile the headers most files of a target include once per target" OFF)

set(VELMORIN_HEADERS_STD
    <algorithm> <array> <chrono> <cstddef> <cstdint> <functional> <map> <memory> <optional> <set> <stdexcept>
    <string> <string_view> <unordered_map> <utility> <variant> <vector>)
set(VELMORIN_HEADERS_RECORDS [["protocol/records/coding/record.hpp"]] [["protocol/unicode/unicode.hpp"]])
set(VELMORIN_HEADERS_JSON <nlohmann/json.hpp> [["protocol/records/coding/json_coding.hpp"]])
set(VELMORIN_HEADERS_GTEST <gtest/gtest.h>)
set(VELMORIN_HEADERS_QT_CORE <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QTimer> <QUrl> <QVariant>)
set(VELMORIN_HEADERS_QT_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QPushButton> <QVBoxLayout>
    <QWidget>)
set(VELMORIN_HEADERS_QT_TEST <QSignalSpy> <QTest>)

# velmorin_precompile_headers(TARGET HEADERS...) — TARGET compiles HEADERS once, ahead of each of its files.
function(velmorin_precompile_headers target)
    if(VELMORIN_PRECOMPILE_HEADERS AND TARGET ${target})
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# velmorin_shared_headers(NAME LIBS libs... HEADERS headers...) — an object library that compiles HEADERS
# with the flags that linking LIBS gives, for programs built with the same flags to reuse
# (velmorin_test(... HEADERS_FROM NAME)).
function(velmorin_shared_headers name)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    if(NOT VELMORIN_PRECOMPILE_HEADERS OR NOT VELMORIN_BUILD_TESTS)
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
