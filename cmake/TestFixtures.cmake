# CTest fixtures: a set-up step that some tests need runs once before them, and when it fails those
# tests are reported as not run instead of each failing on its own.

# The folder where the batches of PROGRAM's tests are registered (cmake/TestBatches.cmake).
function(velmorin_test_batch_dir var program caller)
    get_target_property(dir ${program} VELMORIN_TEST_BATCH_DIR)
    if(NOT dir)
        message(FATAL_ERROR "${caller}: ${program} is not registered with velmorin_test")
    endif()
    set(${var} "${dir}" PARENT_SCOPE)
endfunction()

# velmorin_require_fixture(PROGRAM FIXTURE PATTERN) — the tests of the GoogleTest program PROGRAM
# (registered with velmorin_test) whose names match PATTERN require FIXTURE. Those tests are found when
# ctest runs; the file written here tells that step (cmake/test-batches/register.cmake), which also
# keeps them in batches of their own that wait for FIXTURE.
function(velmorin_require_fixture program fixture pattern)
    if(NOT VELMORIN_BUILD_TESTS)
        return()
    endif()
    velmorin_test_batch_dir(dir ${program} velmorin_require_fixture)
    file(WRITE "${dir}/fixture.${fixture}.cmake" "\
list(APPEND velmorin_batch_fixtures [==[${fixture}]==])
set(velmorin_batch_fixture_pattern_${fixture} [==[${pattern}]==])
")
endfunction()

# velmorin_timed_tests(PROGRAM TEST...) — these tests of the GoogleTest program PROGRAM (full names,
# Suite.Name) time how soon the program answers (its main thread's gaps, a deadline, one step against
# another): they run in batches of their own with no more processes than cores beside them, while the
# other tests run two to a core (cmake/test-batches/register.cmake).
function(velmorin_timed_tests program)
    if(NOT VELMORIN_BUILD_TESTS)
        return()
    endif()
    velmorin_test_batch_dir(dir ${program} velmorin_timed_tests)
    foreach(test IN LISTS ARGN)
        file(APPEND "${dir}/timed.cmake" "list(APPEND velmorin_batch_timed_tests [==[${test}]==])\n")
    endforeach()
endfunction()

# velmorin_start_early(TEST COST) — the long test TEST starts among the first, by COST, also on a first
# run, which has no timings of its own to order by. CTest then starts the set-ups others wait for (the
# batches) first, by COST, and a test nothing waits for only once they have all started, last and nearly
# alone; so TEST is made the set-up of a check that it ran.
function(velmorin_start_early test cost)
    set_tests_properties(${test} PROPERTIES COST ${cost} FIXTURES_SETUP ${test})
    add_test(NAME ${test}.ran COMMAND true)
    get_test_property(${test} LABELS labels)
    set_tests_properties(${test}.ran PROPERTIES FIXTURES_REQUIRED ${test} LABELS "${labels}")
endfunction()

# velmorin_keyring_test(NAME PROGRAM FILTER LABEL L TIMEOUT S [ENVIRONMENT VAR=VALUE...]) — runs the
# GoogleTest cases of PROGRAM matching FILTER inside a private session bus with a real keyring daemon.
function(velmorin_keyring_test name program filter)
    cmake_parse_arguments(arg "" "LABEL;TIMEOUT" "ENVIRONMENT" ${ARGN})
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/testing/scripts/with-keyring $<TARGET_FILE:${program}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT})
    if(arg_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
endfunction()

# velmorin_window_manager_test(NAME PROGRAM FILTER LABEL L TIMEOUT S) — runs the GoogleTest cases of
# PROGRAM matching FILTER on a private X server under a real window manager, where which window has the
# keyboard is decided as on a desktop (the offscreen platform activates every window it shows).
function(velmorin_window_manager_test name program filter)
    cmake_parse_arguments(arg "" "LABEL;TIMEOUT" "" ${ARGN})
    find_program(VELMORIN_OPENBOX openbox)
    find_program(VELMORIN_XVFB Xvfb)
    if(NOT VELMORIN_OPENBOX OR NOT VELMORIN_XVFB)
        message(STATUS "${name}: no openbox or Xvfb, the focus tests run offscreen only")
        return()
    endif()
    add_test(NAME ${name}
        COMMAND ${PROJECT_SOURCE_DIR}/testing/scripts/with-window-manager $<TARGET_FILE:${program}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT})
    # Its cases run in one process, for minutes (the focus tests about three).
    velmorin_start_early(${name} 1000)
endfunction()

# velmorin_source_check(name script cases expected unexpected [-Dextra=…]) — a check that reads the
# module's own sources (tests/<script>), run over the module and over fixture twins of its own
# (tests/source_checks/<cases>): it finds every EXPECTED line there and none of the UNEXPECTED ones.
# The tests are <module>.<name> and <module>.<name>Cases; extra definitions go to the run over the module.
function(velmorin_source_check name script cases expected unexpected)
    get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    add_test(NAME ${module}.${name} COMMAND ${CMAKE_COMMAND} -DAPP=${CMAKE_CURRENT_SOURCE_DIR} -DROOT=${PROJECT_SOURCE_DIR}
             ${ARGN} -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/${script})
    add_test(NAME ${module}.${name}Cases COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_SOURCE_DIR}/tests/${script}
             -DAPP=${CMAKE_CURRENT_SOURCE_DIR}/tests/source_checks/${cases} -DROOT=${PROJECT_SOURCE_DIR}
             "-DEXPECTED=${expected}" "-DUNEXPECTED=${unexpected}"
             -P ${PROJECT_SOURCE_DIR}/app/tests/source_checks/expect_faults.cmake)
    set_tests_properties(${module}.${name} ${module}.${name}Cases PROPERTIES LABELS ${module})
endfunction()
