# Test registration in batches: each GoogleTest program's tests run a batch to a process and are still
# reported one by one, under their own names (cmake/test-batches/register.cmake tells how).

set(VELMORIN_TEST_BATCH_SIZE 40 CACHE STRING "Most tests of one GoogleTest program that run in one process")
set(velmorin_test_batch_tools "${CMAKE_CURRENT_LIST_DIR}/test-batches")
# Offscreen tests run on a desk-sized screen (2560x1600, 1280x800 at twice the size): the offscreen
# default of 800x600 is smaller than some windows' layouts, and a window held to its screen then scrolls.
set(VELMORIN_OFFSCREEN "offscreen:configfile=${PROJECT_SOURCE_DIR}/testing/desk_screen.json")

# velmorin_add_test_batches(PROGRAM LABEL ENVIRONMENT...) — registers PROGRAM's tests, found when ctest
# runs, with the label LABEL and the environment ENVIRONMENT (VAR=value items).
function(velmorin_add_test_batches program label)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${program}_batches")
    file(MAKE_DIRECTORY "${dir}")
    # velmorin_require_fixture and velmorin_timed_tests, called after this, leave their files here.
    file(GLOB old_fixtures "${dir}/fixture.*.cmake" "${dir}/timed.cmake")
    if(old_fixtures)
        file(REMOVE ${old_fixtures})
    endif()
    set_target_properties(${program} PROPERTIES VELMORIN_TEST_BATCH_DIR "${dir}")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${program}_batches.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT "\
set(velmorin_batch_program [==[$<TARGET_FILE:${program}>]==])
set(velmorin_batch_name [==[${program}]==])
set(velmorin_batch_label [==[${label}]==])
set(velmorin_batch_environment [==[${ARGN}]==])
set(velmorin_batch_dir [==[${dir}]==])
set(velmorin_batch_size ${VELMORIN_TEST_BATCH_SIZE})
set(velmorin_batch_tools [==[${velmorin_test_batch_tools}]==])
include([==[${velmorin_test_batch_tools}/register.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
