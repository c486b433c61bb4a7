# Helpers every module uses, so that warnings, sanitizers and test registration live in one place.

include(${CMAKE_CURRENT_LIST_DIR}/TestBatches.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnityBatches.cmake)

add_library(velmorin_options INTERFACE)
target_compile_options(velmorin_options INTERFACE -Wall -Wextra -Wpedantic -Werror
    # Records are built with designated initializers that leave optional fields absent on purpose.
    -Wno-missing-field-initializers
    # Field tables are aggregates whose slots are filled by brace elision: Fields{field(...), ...}.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-missing-braces>
    # GCC's optimiser reports false "may be used uninitialized" inside std::variant and false
    # out-of-bounds copies inside std::vector::insert; keep them visible without failing the
    # optimised build.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=array-bounds>)
target_include_directories(velmorin_options INTERFACE ${PROJECT_SOURCE_DIR})
if(VELMORIN_UNITY)
    # GCC takes every file a unity batch includes (cmake/UnityBatches.cmake) for a header, and warns of a
    # class that holds a type of a header's unnamed namespace; in a batch that is only the file's own.
    target_compile_options(velmorin_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()
# Debug sections, two thirds of a program, are stored compressed in every program, also those a module
# builds without velmorin_test; stack traces still name the file and line.
target_link_options(velmorin_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,--compress-debug-sections=zlib>)
# Programs are linked by lld when it is installed (tools/packages.txt lists it): a sanitized test program
# takes it 6.5 s of processor time where GNU ld took 21 s, and the build links some forty of them.
find_program(VELMORIN_LLD ld.lld)
option(VELMORIN_USE_LLD "Link with lld when it is installed" ON)
if(VELMORIN_USE_LLD AND VELMORIN_LLD)
    target_link_options(velmorin_options INTERFACE -fuse-ld=lld)
endif()
if(VELMORIN_SANITIZE)
    target_compile_options(velmorin_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined
        # GCC's AddressSanitizer also guards UndefinedBehaviorSanitizer's own description of each check:
        # nine in ten of a test program's 1.8 million guarded globals, each padded, registered when the
        # program starts and scanned for leaks when it ends, which took seconds per start. Globals go
        # unguarded (indexing a fixed-size array is still checked by -fsanitize=bounds); every other
        # check stays.
        $<$<CXX_COMPILER_ID:GNU>:--param=asan-globals=0>)
    target_link_options(velmorin_options INTERFACE -fsanitize=address,undefined)
endif()

# velmorin_library(NAME SOURCES... ) — a static library of the project's own code.
function(velmorin_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PUBLIC velmorin_options)
    velmorin_unity(${name} ${VELMORIN_UNITY_LIBRARY_BATCH})
endfunction()

# velmorin_test(NAME MODULE SOURCES... LIBS libs... [HEADERS_FROM shared] [UNITY_BATCH n]) — a GoogleTest
# program whose tests are registered with CTest under the module's label, each under its own name; they
# run in batches, a few processes per program (cmake/TestBatches.cmake). HEADERS_FROM names the
# precompiled headers it reuses (velmorin_shared_headers, with the same LIBS); UNITY_BATCH how many of its
# files compile as one unit, when not VELMORIN_UNITY_TEST_FILES.
function(velmorin_test name module)
    cmake_parse_arguments(ARG "" "HEADERS_FROM;UNITY_BATCH" "LIBS" ${ARGN})
    if(NOT ARG_UNITY_BATCH)
        set(ARG_UNITY_BATCH ${VELMORIN_UNITY_TEST_FILES})
    endif()
    if(NOT VELMORIN_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE velmorin_options ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Sanitized test programs carry millions of pointers to their own data (a check's source place, a
    # global's description). As a position-independent program each of them is relocated at every
    # start, which took seconds per test process; linked at a fixed address they need none.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${name} PRIVATE -no-pie)
    if(ARG_HEADERS_FROM AND TARGET ${ARG_HEADERS_FROM})
        set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${ARG_HEADERS_FROM})
    endif()
    velmorin_unity(${name} ${ARG_UNITY_BATCH})
    velmorin_add_test_batches(${name} ${module} QT_QPA_PLATFORM=${VELMORIN_OFFSCREEN})
endfunction()
