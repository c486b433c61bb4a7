# libFuzzer targets, each run briefly in the tests from its seed corpus. libFuzzer needs clang: with
# clang as the project's compiler every target is an ordinary executable; otherwise one small clang
# build of this tree (the "fuzz" folder of the build) makes them all.
# Run one longer by hand, e.g.: build/dev/fuzz/oscar/oscar_session_fuzz -max_total_time=600 corpus seeds
option(VELMORIN_FUZZ "Build the fuzz targets (clang libFuzzer) and run them briefly in the tests" ON)
find_program(VELMORIN_CLANGXX NAMES clang++ clang++-14)
set(VELMORIN_FUZZ_TREE ${CMAKE_BINARY_DIR}/fuzz)
set_property(GLOBAL PROPERTY VELMORIN_FUZZ_TARGETS "")

# velmorin_fuzz_target(NAME LABEL TEST test-name SOURCE file SEEDS folder LIBS libs... [SECONDS n]
#                      [OPTIONS libFuzzer options...])
function(velmorin_fuzz_target name label)
    cmake_parse_arguments(ARG "" "TEST;SOURCE;SEEDS;SECONDS" "LIBS;OPTIONS" ${ARGN})
    if(NOT VELMORIN_FUZZ)
        return()
    endif()
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 10)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(${name} ${ARG_SOURCE})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE velmorin_options ${ARG_LIBS})
        set(binary $<TARGET_FILE:${name}>)
    elseif(VELMORIN_BUILD_TESTS AND VELMORIN_CLANGXX)
        set_property(GLOBAL APPEND PROPERTY VELMORIN_FUZZ_TARGETS ${name})
        file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
        set(binary ${VELMORIN_FUZZ_TREE}/${folder}/${name})
    else()
        message(STATUS "clang++ not found: ${name} is not built")
        return()
    endif()
    if(VELMORIN_BUILD_TESTS)
        set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
        file(MAKE_DIRECTORY ${corpus})
        add_test(NAME ${ARG_TEST}
            COMMAND ${binary} -max_total_time=${ARG_SECONDS} -rss_limit_mb=1024 -timeout=10 -print_final_stats=1
                    ${ARG_OPTIONS} ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS})
        set_tests_properties(${ARG_TEST} PROPERTIES LABELS ${label} TIMEOUT 120)
    endif()
endfunction()

# Called once after every module: the clang build of the targets the project's compiler cannot make.
function(velmorin_fuzz_build)
    get_property(targets GLOBAL PROPERTY VELMORIN_FUZZ_TARGETS)
    if(NOT targets)
        return()
    endif()
    include(ExternalProject)
    ExternalProject_Add(velmorin_fuzz_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${VELMORIN_FUZZ_TREE}
        CMAKE_ARGS -G Ninja -DCMAKE_CXX_COMPILER=${VELMORIN_CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
                   -DVELMORIN_SANITIZE=ON -DVELMORIN_BUILD_TESTS=OFF -DVELMORIN_BUILD_BENCHMARKS=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${VELMORIN_FUZZ_TREE} --target ${targets} -j 2
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
endfunction()
