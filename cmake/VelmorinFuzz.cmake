# libFuzzer targets, each run briefly in the tests from its seed corpus. libFuzzer needs clang, so one
# clang build of this tree of its own (the "fuzz" folder of the build) makes them all. There the
# project's libraries a target fuzzes are compiled with coverage counters (-fsanitize=fuzzer-no-link) as
# well as the harness: without them libFuzzer sees only the harness's few branches and mutates blind.
# Each test reports the coverage its run reached, and fails below the least it names.
# Run one longer by hand, e.g.: build/dev/fuzz/oscar/oscar_session_fuzz -max_total_time=600 corpus seeds

# Run as a test's command (cmake -DFUZZER=program -DNAME=name -DARGS=a|b|c [-DLEAST_COVERAGE=n] -P this
# file): runs the fuzzer and reports the coverage it reached.
if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" arguments "${ARGS}")
    execute_process(COMMAND ${FUZZER} ${arguments} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX MATCHALL "cov: [0-9]+ ft: [0-9]+" reached "${output}")
    set(coverage 0)
    set(features 0)
    if(reached)
        list(GET reached -1 last)
        string(REGEX REPLACE "cov: ([0-9]+) ft: ([0-9]+)" "\\1" coverage "${last}")
        string(REGEX REPLACE "cov: ([0-9]+) ft: ([0-9]+)" "\\2" features "${last}")
    endif()
    if(NOT status EQUAL 0)
        message("${output}")
        message(FATAL_ERROR "${NAME}: the fuzzer failed (${status}) after reaching ${coverage} coverage points")
    endif()
    string(REGEX MATCHALL "[^\n]*DONE[^\n]*|stat::[^\n]*" summary "${output}")
    list(JOIN summary "\n" summary)
    message("${summary}")
    message("${NAME}: coverage ${coverage} points, ${features} features")
    if(LEAST_COVERAGE AND coverage LESS LEAST_COVERAGE)
        message(FATAL_ERROR "${NAME}: ${coverage} coverage points, fewer than the ${LEAST_COVERAGE} it reaches "
                            "when the code it fuzzes carries coverage counters")
    endif()
    return()
endif()

option(VELMORIN_FUZZ "Build the fuzz targets (clang libFuzzer) and run them briefly in the tests" ON)
# Set in the clang build of the fuzz targets only.
option(VELMORIN_FUZZ_TREE "This is the clang build of the fuzz targets" OFF)
find_program(VELMORIN_CLANGXX NAMES clang++ clang++-14)
set(VELMORIN_FUZZ_FOLDER ${CMAKE_BINARY_DIR}/fuzz)
set(VELMORIN_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_FILE})
set_property(GLOBAL PROPERTY VELMORIN_FUZZ_TARGETS "")

# velmorin_fuzz_test(NAME LABEL PROGRAM program SECONDS n [LEAST_COVERAGE n] ARGS args...) — the test that
# runs a fuzz program for a few seconds and reports its coverage.
function(velmorin_fuzz_test name label)
    cmake_parse_arguments(ARG "" "PROGRAM;SECONDS;LEAST_COVERAGE" "ARGS" ${ARGN})
    list(JOIN ARG_ARGS "|" arguments)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DFUZZER=${ARG_PROGRAM} -DNAME=${name} -DLEAST_COVERAGE=${ARG_LEAST_COVERAGE}
                "-DARGS=-max_total_time=${ARG_SECONDS}|${arguments}" -P ${VELMORIN_FUZZ_RUNNER})
    # A fuzzer computes for all of its seconds: it claims two of the test run's slots, a core
    # (tools/test runs two waiting tests to a core).
    set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 120 PROCESSORS 2)
endfunction()

# velmorin_fuzz_target(NAME LABEL TEST test-name SOURCE files... SEEDS folder LIBS libs... [SECONDS n]
#                      [LEAST_COVERAGE n] [OPTIONS libFuzzer options...]) — the harness first; further files
# are compiled with it (with coverage counters), for code that lives in a library too large to build here.
function(velmorin_fuzz_target name label)
    cmake_parse_arguments(ARG "" "TEST;SEEDS;SECONDS;LEAST_COVERAGE" "SOURCE;LIBS;OPTIONS" ${ARGN})
    if(NOT VELMORIN_FUZZ)
        return()
    endif()
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 10)
    endif()
    if(VELMORIN_FUZZ_TREE)
        add_executable(${name} ${ARG_SOURCE})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE velmorin_options ${ARG_LIBS})
        # The project's own libraries the target fuzzes count coverage too; libFuzzer's own entry
        # points come from the program's link.
        foreach(lib ${ARG_LIBS})
            if(TARGET ${lib} AND lib MATCHES "^velmorin_")
                target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
            endif()
        endforeach()
        return()
    elseif(VELMORIN_BUILD_TESTS AND VELMORIN_CLANGXX)
        set_property(GLOBAL APPEND PROPERTY VELMORIN_FUZZ_TARGETS ${name})
        file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
        set(binary ${VELMORIN_FUZZ_FOLDER}/${folder}/${name})
    else()
        message(STATUS "clang++ not found: ${name} is not built")
        return()
    endif()
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    velmorin_fuzz_test(${ARG_TEST} ${label} PROGRAM ${binary} SECONDS ${ARG_SECONDS}
        LEAST_COVERAGE ${ARG_LEAST_COVERAGE}
        ARGS -rss_limit_mb=1024 -timeout=10 -print_final_stats=1 ${ARG_OPTIONS} ${corpus}
             ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS})
endfunction()

# Called once after every module: the clang build of the fuzz targets.
function(velmorin_fuzz_build)
    get_property(targets GLOBAL PROPERTY VELMORIN_FUZZ_TARGETS)
    if(NOT targets)
        return()
    endif()
    include(ExternalProject)
    ExternalProject_Add(velmorin_fuzz_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${VELMORIN_FUZZ_FOLDER}
        CMAKE_ARGS -G Ninja -DCMAKE_CXX_COMPILER=${VELMORIN_CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
                   -DVELMORIN_SANITIZE=ON -DVELMORIN_BUILD_TESTS=OFF -DVELMORIN_BUILD_BENCHMARKS=OFF
                   -DVELMORIN_FUZZ_TREE=ON
                   # clang's precompiled headers hold this build's paths and times, which the compiler cache
                   # cannot see past; the few libraries here compile in unity batches without them.
                   -DVELMORIN_PRECOMPILE_HEADERS=OFF
        # Its own Ninja runs inside one job of this build, beside the others: started alongside them it
        # would run more compilers than the jobs asked for. So it starts once everything else is built,
        # and then takes the whole level, which `cmake --build` reads from CMAKE_BUILD_PARALLEL_LEVEL
        # (tools/test exports it).
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${VELMORIN_FUZZ_FOLDER} --target ${targets}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    velmorin_built_targets(${PROJECT_SOURCE_DIR} built)
    if(built)
        add_dependencies(velmorin_fuzz_build ${built})
    endif()
endfunction()

# The programs and libraries the default build makes, in `directory` and below.
function(velmorin_built_targets directory out)
    set(found)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
           AND NOT excluded)
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        velmorin_built_targets(${subdirectory} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
