# The libFuzzer target for the receive path. libFuzzer needs clang: with clang as the project's
# compiler it is an ordinary target; otherwise a small clang build of this tree makes it. Either
# way the test command runs it briefly.
set(line_codec_fuzz_source ${CMAKE_CURRENT_LIST_DIR}/line_codec_fuzz.cpp)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(line_codec_fuzz ${line_codec_fuzz_source})
    target_compile_options(line_codec_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(line_codec_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_libraries(line_codec_fuzz PRIVATE velmorin_options velmorin_protocol)
    set(line_codec_fuzz_binary $<TARGET_FILE:line_codec_fuzz>)
    set(line_codec_fuzz_dependency line_codec_fuzz)
elseif(VELMORIN_BUILD_TESTS)
    find_program(VELMORIN_CLANGXX NAMES clang++ clang++-14)
    if(NOT VELMORIN_CLANGXX)
        message(STATUS "clang++ not found: the fuzz target is not built")
        return()
    endif()
    include(ExternalProject)
    set(fuzz_tree ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(line_codec_fuzz_build
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${fuzz_tree}
        CMAKE_ARGS -G Ninja -DCMAKE_CXX_COMPILER=${VELMORIN_CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
                   -DVELMORIN_SANITIZE=ON -DVELMORIN_BUILD_TESTS=OFF -DVELMORIN_BUILD_BENCHMARKS=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${fuzz_tree} --target line_codec_fuzz -j 2
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    set(line_codec_fuzz_binary ${fuzz_tree}/protocol/line_codec_fuzz)
else()
    return()
endif()

if(VELMORIN_BUILD_TESTS)
    set(fuzz_corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus)
    file(MAKE_DIRECTORY ${fuzz_corpus})
    add_test(NAME LineCodecFuzz
        COMMAND ${line_codec_fuzz_binary} -max_total_time=20 -rss_limit_mb=1024 -malloc_limit_mb=256
                -max_len=300000 -timeout=10 -print_final_stats=1 ${fuzz_corpus} ${CMAKE_CURRENT_LIST_DIR}/seeds)
    set_tests_properties(LineCodecFuzz PROPERTIES LABELS protocol TIMEOUT 120)
endif()
