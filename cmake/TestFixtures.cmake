# CTest fixtures: a set-up step that some tests need runs once before them, and when it fails those
# tests are reported as not run instead of each failing on its own.

# velmorin_require_fixture(PROGRAM FIXTURE PATTERN) — the tests of the GoogleTest program PROGRAM
# (registered with velmorin_test) whose names match PATTERN require FIXTURE. Those tests are
# discovered when ctest runs, so the property is set then, by a script that runs after discovery
# and reads the <PROGRAM>_TESTS list that gtest_discover_tests provides for this purpose.
function(velmorin_require_fixture program fixture pattern)
    if(NOT VELMORIN_BUILD_TESTS)
        return()
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${program}_${fixture}_fixture.cmake")
    file(CONFIGURE OUTPUT "${script}" @ONLY CONTENT [[
set(required "")
foreach(test IN LISTS @program@_TESTS)
  if(test MATCHES "@pattern@")
    list(APPEND required "${test}")
  endif()
endforeach()
if(required)
  set_tests_properties(${required} PROPERTIES FIXTURES_REQUIRED @fixture@)
endif()
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
