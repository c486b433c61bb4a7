# Helpers every module uses, so that warnings, sanitizers and test registration live in one place.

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
if(VELMORIN_SANITIZE)
    target_compile_options(velmorin_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined)
    target_link_options(velmorin_options INTERFACE -fsanitize=address,undefined)
endif()

# velmorin_library(NAME SOURCES... ) — a static library of the project's own code.
function(velmorin_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PUBLIC velmorin_options)
endfunction()

# velmorin_test(NAME MODULE SOURCES... LIBS libs...) — a GoogleTest program whose tests are
# registered with CTest under the module's label.
function(velmorin_test name module)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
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
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${module}
        ENVIRONMENT QT_QPA_PLATFORM=offscreen
        DISCOVERY_TIMEOUT 60)
endfunction()
