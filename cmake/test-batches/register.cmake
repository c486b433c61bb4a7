# Included by CTest, through the small file velmorin_test generates for each GoogleTest program: lists
# the program's tests and registers them in batches. A sanitized program takes far longer to start and
# end than most of its tests take to run, so each batch of tests shares one process:
#
#   <program>.batch<k>       runs the batch (run-batch) and files each test's outcome; a fixture set-up,
#                            so CTest runs it first, also when only some of its tests are selected
#   <Suite>.<Test>           one per test, under the name GoogleTest gives it: shows what the test wrote
#                            and passes or fails as it did (report-test)
#   <program>.batch<k>.exit  fails when the program reported an error after its last test (a leak)
#
# A batch holds whole suites, up to velmorin_batch_size tests (a larger suite is cut), and only tests
# that need the same fixtures (velmorin_require_fixture). Names, labels, fixtures and skips are those
# the tests had with a process each.
#
# Most tests wait on sockets, timers and helper programs, so tools/test runs two at a time per core
# (VELMORIN_TEST_CORES in the environment names the cores). Tests that time how soon the program answers
# (velmorin_timed_tests) run in batches of their own that claim one slot more than half of them, so no
# more processes than cores run beside them; without VELMORIN_TEST_CORES such a batch runs alone.
#
# Set by the including file: velmorin_batch_program, _name, _label, _environment, _dir, _size, _tools.

# CTest reads its files with the oldest policies; this one is written for these.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

function(velmorin_register_batches)
    set(program "${velmorin_batch_program}")
    set(name "${velmorin_batch_name}")
    set(dir "${velmorin_batch_dir}")
    if(NOT EXISTS "${program}")
        add_test("${name}_NOT_BUILT" "${program}")
        return()
    endif()

    # The listing is kept until the program changes.
    set(listing "${dir}/tests.txt")
    if(NOT EXISTS "${listing}" OR "${program}" IS_NEWER_THAN "${listing}")
        execute_process(COMMAND "${program}" --gtest_list_tests
            WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status
            TIMEOUT 120)
        if(NOT status EQUAL 0)
            message(WARNING "${program} --gtest_list_tests failed (${status}):\n${output}${errors}")
            add_test("${name}_NOT_LISTED" "${program}" --gtest_list_tests)
            return()
        endif()
        # Parameters are described after a "#"; names themselves hold no spaces.
        string(REGEX REPLACE "  #[^\n]*" "" output "${output}")
        file(WRITE "${listing}" "${output}")
    endif()
    file(STRINGS "${listing}" lines)

    # Fixtures: velmorin_require_fixture leaves one file per fixture beside the listing.
    set(velmorin_batch_fixtures "")
    file(GLOB fixture_files "${dir}/fixture.*.cmake")
    foreach(fixture_file IN LISTS fixture_files)
        include("${fixture_file}")
    endforeach()

    # Tests that time the program's answers: velmorin_timed_tests leaves their names here.
    set(velmorin_batch_timed_tests "")
    if(EXISTS "${dir}/timed.cmake")
        include("${dir}/timed.cmake")
    endif()

    # Suites in listed order, each with its tests and the fixtures they need: groups[key] = suites.
    set(keys "")
    set(all_tests "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(suite AND line MATCHES "^  ([^ ]+)$")
            set(test "${suite}.${CMAKE_MATCH_1}")
            list(APPEND all_tests "${test}")
            if(test MATCHES "(^|[./])DISABLED_")
                add_test("${test}" "${program}" "--gtest_filter=${test}")
                set_tests_properties("${test}" PROPERTIES DISABLED TRUE LABELS "${velmorin_batch_label}")
                continue()
            endif()
            set(needs "")
            foreach(fixture IN LISTS velmorin_batch_fixtures)
                if(test MATCHES "${velmorin_batch_fixture_pattern_${fixture}}")
                    list(APPEND needs "${fixture}")
                endif()
            endforeach()
            set(timed OFF)
            if(test IN_LIST velmorin_batch_timed_tests)
                set(timed ON)
            endif()
            string(JOIN "+" key ${needs})
            if(timed)
                set(key "t${key}")
            else()
                set(key "k${key}")
            endif()
            if(NOT key IN_LIST keys)
                list(APPEND keys "${key}")
                set(${key}_tests "")
                set(${key}_needs "${needs}")
                set(${key}_timed ${timed})
            endif()
            list(APPEND ${key}_tests "${test}")
        endif()
    endforeach()

    # Batches: tests in listed order, so suites stay together; a batch closes at a suite's end once
    # it holds velmorin_batch_size tests, or within a suite at twice that.
    file(GLOB old "${dir}/batch*.tests")
    if(old)
        file(REMOVE ${old})
    endif()
    set(batch 0)
    math(EXPR most "2 * ${velmorin_batch_size}")
    foreach(key IN LISTS keys)
        set(members "")
        set(previous_suite "")
        foreach(test IN LISTS ${key}_tests)
            string(REGEX REPLACE "\\.[^.]*$" "" test_suite "${test}")
            list(LENGTH members size)
            if((size GREATER_EQUAL velmorin_batch_size AND NOT test_suite STREQUAL previous_suite)
               OR size GREATER_EQUAL most)
                velmorin_add_batch()
                set(members "")
            endif()
            list(APPEND members "${test}")
            set(previous_suite "${test_suite}")
        endforeach()
        if(members)
            velmorin_add_batch()
        endif()
    endforeach()
    # A timed test renamed or removed would otherwise leave its new name running two to a core.
    foreach(test IN LISTS velmorin_batch_timed_tests)
        if(NOT test IN_LIST all_tests)
            add_test("${name}.timedTestMissing.${test}" sh -c
                "echo '${test} is named by velmorin_timed_tests but is not a test of ${name}'; exit 1")
            set_tests_properties("${name}.timedTestMissing.${test}" PROPERTIES LABELS "${velmorin_batch_label}")
        endif()
    endforeach()
    set(${name}_TESTS "${all_tests}" PARENT_SCOPE)
endfunction()

# The slots a batch of timed tests claims: with ctest -j at two per core, one more than half leaves no
# more than a process per core beside it; 1000 (ctest takes at most its -j) runs it alone.
function(velmorin_timed_slots var)
    set(cores "$ENV{VELMORIN_TEST_CORES}")
    if(cores MATCHES "^[1-9][0-9]*$")
        math(EXPR slots "${cores} + 1")
    else()
        set(slots 1000)
    endif()
    set(${var} ${slots} PARENT_SCOPE)
endfunction()

# Registers the batch of `members` (needing the fixtures of `key`) with its report and exit tests.
macro(velmorin_add_batch)
    math(EXPR batch "${batch} + 1")
    set(batch_name "${name}.batch${batch}")
    set(batch_list "${dir}/batch${batch}.tests")
    set(results "${dir}/batch${batch}")
    list(JOIN members "\n" batch_text)
    file(WRITE "${batch_list}" "${batch_text}\n")
    # A test's own limit is a backstop for one that hangs: the look-switch check alone takes minutes on a
    # loaded two-core machine.
    add_test("${batch_name}" "${velmorin_batch_tools}/run-batch" --program "${program}" --tests "${batch_list}"
        --results "${results}" --test-timeout 600)
    # Each test keeps its own time limit inside the batch (run-batch stops one that overruns it).
    set_tests_properties("${batch_name}" PROPERTIES
        FIXTURES_SETUP "${batch_name}" FIXTURES_REQUIRED "${${key}_needs}" LABELS "${velmorin_batch_label}"
        ENVIRONMENT "${velmorin_batch_environment}" TIMEOUT 3600)
    if(${key}_timed)
        velmorin_timed_slots(slots)
        set_tests_properties("${batch_name}" PROPERTIES PROCESSORS ${slots})
    endif()
    set(entry 0)
    foreach(member IN LISTS members)
        add_test("${member}" "${velmorin_batch_tools}/report-test" "${results}" "${entry}" "${program}" "${member}")
        set_tests_properties("${member}" PROPERTIES
            FIXTURES_REQUIRED "${batch_name};${${key}_needs}" LABELS "${velmorin_batch_label}"
            ENVIRONMENT "${velmorin_batch_environment}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
        math(EXPR entry "${entry} + 1")
    endforeach()
    add_test("${batch_name}.exit" "${velmorin_batch_tools}/report-test" "${results}" exit "${program}")
    set_tests_properties("${batch_name}.exit" PROPERTIES
        FIXTURES_REQUIRED "${batch_name}" LABELS "${velmorin_batch_label}")
endmacro()

velmorin_register_batches()
cmake_policy(POP)
