# Unity batches: a target's files are compiled a few at a time, each batch one unit that includes them,
# so the headers a batch shares are read and their inline code generated once per batch instead of once
# per file. Test files gain most: nearly all their cost is the session's and GoogleTest's headers.
#
# The batches are our own rather than the generator's: a batch names its files relative to the source
# folder ("clientkit/tests/x.cpp", found through the project's include path), so it reads the same in
# every checkout and the compiler cache, which hashes what a unit includes, hits from another folder too.
#
# Left out of batches, each compiled on its own: files with their own definitions or options, files that
# include their own meta-object code ("x.moc"), and files that include a C library whose names clash with
# Qt's keywords or leak macros into whatever follows (glib's `signals`, X11's `None` and `Bool`); those
# also go without the precompiled headers, which hold Qt. With -DVELMORIN_UNITY=OFF every file compiles on
# its own again, which is how a file that only builds beside its neighbours is found.

option(VELMORIN_UNITY "Compile each target's files in batches, one unit per batch" ON)
set(VELMORIN_UNITY_LIBRARY_BATCH 6 CACHE STRING "Files of a library compiled in one unit")
# Eight test files to a unit, as each unit generates GoogleTest's, Qt's and the session's inline code
# once: two units of four of the session's tests took 114 s of processor time, one of all eight 88 s; the
# four largest window-test programs 16.0 min in units of four, 13.8 in units of eight (the rooms and
# skins alone 3.0 and 3.3). A program of several folders still never mixes two folders in a unit.
set(VELMORIN_UNITY_TEST_FILES 8 CACHE STRING "Files of a test program compiled in one unit")
set(VELMORIN_UNITY_EXCLUDE "" CACHE STRING "Targets whose files compile one by one")

# velmorin_unity(TARGET FILES_PER_BATCH) — TARGET's files are batched when its folder has been read, so
# that files and properties added after this call are seen. A target with the property
# VELMORIN_UNITY_BY_FOLDER never batches files of two folders together: a program made of several
# folders' tests compiles each folder's files as the folder's own program would.
function(velmorin_unity target files_per_batch)
    if(NOT VELMORIN_UNITY OR target IN_LIST VELMORIN_UNITY_EXCLUDE)
        set(files_per_batch 1)
    endif()
    set_target_properties(${target} PROPERTIES VELMORIN_UNITY_BATCH ${files_per_batch})
    get_property(deferred DIRECTORY PROPERTY VELMORIN_UNITY_DEFERRED)
    if(NOT deferred)
        set_property(DIRECTORY PROPERTY VELMORIN_UNITY_DEFERRED ON)
        cmake_language(DEFER CALL velmorin_unity_write_batches)
    endif()
endfunction()

set(velmorin_c_library_includes "^#include [<\"](libsecret/|glib|gio/|X11/|clientkit/keychain/secret_service_support\\.hpp|clientkit/tests/e2e_store/keyring_lock\\.hpp)")

# Whether FILE can share a unit: a source of this checkout, not of the build, with no settings of its own.
# One that includes a clashing C library also loses the precompiled headers.
function(velmorin_unity_can_batch var file)
    set(${var} OFF PARENT_SCOPE)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${file}" NORMALIZE inside)
    # What the build writes (inside the checkout when the build folder is) names the build's own paths.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${file}" NORMALIZE made)
    if(NOT inside OR made OR NOT EXISTS "${file}")
        return()
    endif()
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION
                     HEADER_FILE_ONLY GENERATED)
        get_source_file_property(value "${file}" ${property})
        if(value)
            return()
        endif()
    endforeach()
    file(STRINGS "${file}" c_library REGEX "${velmorin_c_library_includes}")
    if(c_library)
        set_source_files_properties("${file}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        return()
    endif()
    file(STRINGS "${file}" own_moc REGEX "^#include \"[^\"]*\\.moc\"")
    if(own_moc)
        return()
    endif()
    set(${var} ON PARENT_SCOPE)
endfunction()

function(velmorin_unity_write_batches)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    # A file two targets of this folder share compiles on its own: whether a file is left out of the
    # build because a batch holds it is a property of the folder, not of the target.
    set(seen "")
    set(shared "")
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        if(NOT sources)
            continue()
        endif()
        set(own "")
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
                       OUTPUT_VARIABLE file)
            list(APPEND own "${file}")
        endforeach()
        list(REMOVE_DUPLICATES own)
        foreach(file IN LISTS own)
            if(file IN_LIST seen)
                list(APPEND shared "${file}")
            else()
                list(APPEND seen "${file}")
            endif()
        endforeach()
    endforeach()
    foreach(target IN LISTS targets)
        get_target_property(files_per_batch ${target} VELMORIN_UNITY_BATCH)
        if(NOT files_per_batch)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(files "")
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
                       OUTPUT_VARIABLE file)
            velmorin_unity_can_batch(can_batch "${file}")
            if(can_batch AND NOT file IN_LIST shared)
                list(APPEND files "${file}")
            endif()
        endforeach()
        list(REMOVE_DUPLICATES files)
        list(SORT files)
        list(LENGTH files count)
        if(count LESS 2 OR files_per_batch LESS 2)
            continue()
        endif()
        set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches_src")
        set(batch 0)
        set(content "")
        set(in_batch 0)
        set(written "")
        get_target_property(by_folder ${target} VELMORIN_UNITY_BY_FOLDER)
        set(last_folder "")
        foreach(file IN LISTS files)
            file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
            cmake_path(GET relative PARENT_PATH folder_of_file)
            if(by_folder AND NOT folder_of_file STREQUAL last_folder)
                velmorin_unity_end_batch()
            endif()
            set(last_folder "${folder_of_file}")
            string(APPEND content "#include \"${relative}\"\n")
            math(EXPR in_batch "${in_batch} + 1")
            if(in_batch EQUAL files_per_batch)
                velmorin_unity_end_batch()
            endif()
        endforeach()
        velmorin_unity_end_batch()
        set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${written})
    endforeach()
endfunction()

# Writes the batch begun in velmorin_unity_write_batches, if it holds a file, and begins the next.
macro(velmorin_unity_end_batch)
    if(in_batch GREATER 0)
        velmorin_unity_write_batch("${folder}/batch_${batch}.cpp" "${content}")
        list(APPEND written "${folder}/batch_${batch}.cpp")
        math(EXPR batch "${batch} + 1")
        set(content "")
        set(in_batch 0)
    endif()
endmacro()

# Written only when it changes, so that configuring again rebuilds nothing.
function(velmorin_unity_write_batch path content)
    set(text "// Generated: compiles these files as one unit.\n${content}")
    if(EXISTS "${path}")
        file(READ "${path}" old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${text}")
endfunction()
