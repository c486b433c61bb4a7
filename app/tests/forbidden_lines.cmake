# What the checks over the application's sources share. Included by a check run as a script with
# -DAPP=<app folder>.

# The application's sources (not its tests) with one of the extensions given (".cpp").
function(app_sources out)
    set(patterns "")
    foreach(extension IN LISTS ARGN)
        list(APPEND patterns "${APP}/*${extension}")
    endforeach()
    file(GLOB_RECURSE found ${patterns})
    # By where it starts, so that a check can be run over a folder of its own cases among the tests.
    set(kept "")
    foreach(path IN LISTS found)
        string(FIND "${path}" "${APP}/tests/" at)
        if(NOT at EQUAL 0)
            list(APPEND kept "${path}")
        endif()
    endforeach()
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Those of the files given whose text holds `needle`: the few a check reads closely.
function(files_holding out needle)
    set(holding "")
    foreach(path IN LISTS ARGN)
        file(READ "${path}" content)
        string(FIND "${content}" "${needle}" found)
        if(NOT found EQUAL -1)
            list(APPEND holding "${path}")
        endif()
    endforeach()
    set(${out} "${holding}" PARENT_SCOPE)
endfunction()

# Adds a fault in a source to the check's `faults`, its spaces and line breaks made one space.
function(add_fault relative text)
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    set(faults "${faults}\n  ${relative}: ${text}" PARENT_SCOPE)
endfunction()

# Fails the check with its message (the arguments, joined) and its faults, when it has any.
function(fail_on_faults)
    if(faults)
        # Each argument as it was given: a ";" in one would split a list of them.
        set(message "")
        math(EXPR last "${ARGC} - 1")
        foreach(at RANGE ${last})
            string(APPEND message "${ARGV${at}}")
        endforeach()
        message(FATAL_ERROR "${message}:${faults}")
    endif()
endfunction()

# Every line of the application's sources that matches `pattern`, outside the one file `allowed` that
# may, fails the check with `message` and the lines.
function(forbid_lines pattern allowed message)
    app_sources(sources .cpp .hpp)
    list(FILTER sources EXCLUDE REGEX "${allowed}")
    set(faults "")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" found REGEX "${pattern}")
        if(found)
            file(RELATIVE_PATH relative "${APP}/.." "${source}")
            foreach(line IN LISTS found)
                add_fault("${relative}" "${line}")
            endforeach()
        endif()
    endforeach()
    fail_on_faults("${message}")
endfunction()
