# libFuzzer targets for the zip reader and inflate. They need clang, so they are compiled by a direct
# clang++ call whatever compiler builds the rest, every source with coverage counters, and each runs for
# a few seconds in the tests, which report the coverage it reached.
# Run one longer by hand: build/dev/protocol/zip_fuzz -max_total_time=600 corpus-folder
find_program(VELMORIN_CLANGXX NAMES clang++ clang++-14)
if(NOT VELMORIN_CLANGXX)
    message(STATUS "clang++ not found: fuzz targets left out")
    return()
endif()

set(fuzz_sources
    ${PROJECT_SOURCE_DIR}/protocol/packages/zip/zip.cpp
    ${PROJECT_SOURCE_DIR}/protocol/packages/zip/inflate.cpp
    ${PROJECT_SOURCE_DIR}/protocol/packages/zip/crc32.cpp
    ${PROJECT_SOURCE_DIR}/protocol/packages/zip/crc32_folding.cpp
    ${PROJECT_SOURCE_DIR}/protocol/records/sentence.cpp)
file(GLOB fuzz_headers ${PROJECT_SOURCE_DIR}/protocol/packages/*.hpp ${PROJECT_SOURCE_DIR}/protocol/packages/zip/*.hpp
    ${PROJECT_SOURCE_DIR}/protocol/records/*.hpp)

foreach(target zip inflate)
    set(binary ${CMAKE_CURRENT_BINARY_DIR}/${target}_fuzz)
    set(main ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${target}_fuzz.cpp)
    add_custom_command(OUTPUT ${binary}
        COMMAND ${VELMORIN_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
                -I${PROJECT_SOURCE_DIR} ${main} ${fuzz_sources} -lz -o ${binary}
        DEPENDS ${main} ${fuzz_sources} ${fuzz_headers}
        COMMENT "Building the ${target} fuzz target with clang"
        VERBATIM)
    add_custom_target(${target}_fuzz_target ALL DEPENDS ${binary})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${target})
    file(MAKE_DIRECTORY ${corpus})
    velmorin_fuzz_test(Fuzz.${target} protocol PROGRAM ${binary} SECONDS 4
        ARGS -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 ${corpus}
             ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/fuzz/${target})
endforeach()
