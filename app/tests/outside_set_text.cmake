# Fails when a window puts a record's text whole into a label's or a button's text
# (`name_->setText(qs(buddy.name))`) rather than through the one way outside text reaches them:
# PlainByDefault::setOutsideText, setCutText or setMixedText for a label, which cut it to its shape's
# bounds and copy it as sent, PlainText::command or a sentence for a button. Put there whole, a
# 10,000-character name takes a sheet's height and a copy gives what was shown. A text field takes
# outside text as it is (the member edits it), and a clipboard or a text layout shows nothing of its
# own. The receiver is a label or a button by its declaration in the source or its header (a Qt label
# or button class, or a class of the app's made from one), or by the declared return type of the
# function that made it (`auto* link = AdminTables::linkButton(...)`). The text is followed as outside_carriers.cmake
# reads it. Run as a script over the sources:
# cmake -DAPP=<app folder> -DROOT=<the project's folder> -P outside_set_text.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/outside_carriers.cmake)
record_text_fields(fields)

# Appends to the list `into` the name `name_regex` takes (its first group) from each declaration
# `declaration_regex` finds in the files.
function(declared_names into declaration_regex name_regex)
    set(names ${${into}})
    foreach(file IN LISTS ARGN)
        file(READ "${file}" content)
        string(REGEX MATCHALL "${declaration_regex}" declarations "${content}")
        foreach(declaration IN LISTS declarations)
            string(REGEX REPLACE "${name_regex}" "\\1" name "${declaration}")
            list(APPEND names "${name}")
        endforeach()
    endforeach()
    set(${into} ${names} PARENT_SCOPE)
endfunction()

# Qt's labels and buttons, and the app's classes made from them (a class made from one of those too).
set(shows QLabel QPushButton QToolButton QAbstractButton QCheckBox QRadioButton)
app_sources(headers .hpp)
files_holding(deriving ": public Q" ${headers})
foreach(pass RANGE 1)
    list(JOIN shows "|" bases)
    declared_names(shows "class [A-Za-z_][A-Za-z0-9_]*( final)? : public (${bases})[^A-Za-z0-9_]"
                   "^class ([A-Za-z_][A-Za-z0-9_]*).*$" ${deriving})
    list(REMOVE_DUPLICATES shows)
endforeach()
list(JOIN shows "|" shown)

# The functions that make or hand out one of them, by their declared return type (`QLabel*
# caption(...)`): a receiver bound to what one returns (`auto* title = AdminLook::caption(...)`) is one.
app_sources(sources .cpp)
set(makers "")
declared_names(makers "(${shown})[ ]*[*&][ ]*([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[(]"
               "^.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[(]$" ${headers} ${sources})
list(REMOVE_DUPLICATES makers)
list(JOIN makers "|" made)

files_holding(setting "setText(" ${sources})
set(faults "")
foreach(source IN LISTS setting)
    # A record's text converted in place (`qs(buddy.name)`): a record holds UTF-8, a label takes a QString,
    # so a value given as it is (`hint.text`) is a QString the app made.
    file(READ "${source}" raw)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ ]*(->|[.])setText[(][ \n]*(qs|QString::fromStdString|QString::fromUtf8)[(]${value}[)][ \n]*[)]"
           set "${raw}")
    # A name that carries a record's text.
    read_carried("${source}" "${fields}" OFF content)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ ]*(->|[.])setText[(][ \n]*${carried}[ \n]*[)]" named "${content}")
    list(APPEND set ${named})
    if(NOT set)
        continue()
    endif()
    # The receivers' declarations: in the source, or in its header for a window's members.
    set(declarations "${content}")
    string(REGEX REPLACE "\\.cpp$" ".hpp" header "${source}")
    if(EXISTS "${header}")
        file(READ "${header}" declared)
        string(APPEND declarations "${declared}")
    endif()
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    foreach(match IN LISTS set)
        string(REGEX REPLACE "^.*(\\.|->)([A-Za-z_][A-Za-z0-9_]*)[ \n]*[)]+$" "\\2" field "${match}")
        list(FIND fields "${field}" known)
        if(known EQUAL -1)
            continue()
        endif()
        string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" receiver "${match}")
        if(declarations MATCHES "(^|[^A-Za-z0-9_])(${shown})[ ]*[*&]?[ ]*${receiver}[^A-Za-z0-9_]" OR
           declarations MATCHES "[^A-Za-z0-9_.>]${receiver}[ \n]*(=|[(])[ \n]*new[ ]+(${shown})[^A-Za-z0-9_]" OR
           declarations MATCHES "[^A-Za-z0-9_.>]${receiver}[ \n]*(=|[(])[ \n]*([A-Za-z_][A-Za-z0-9_]*(::|[.]|->))*(${made})[ \n]*[(]")
            add_fault("${relative}" "${match}")
        endif()
    endforeach()
endforeach()

fail_on_faults("A record's text put whole in a label or a button; show it with PlainByDefault::setOutsideText, "
               "setCutText or setMixedText (a label) or PlainText::command (a button) "
               "(carried.outsideText: a name or a value that carries it)")
