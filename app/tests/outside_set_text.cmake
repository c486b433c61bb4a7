# Fails when a window puts a record's text whole into a label's or a button's text
# (`name_->setText(qs(buddy.name))`) rather than through the one way outside text reaches them:
# PlainByDefault::setOutsideText, setCutText or setMixedText for a label, which cut it to its shape's
# bounds and copy it as sent, PlainText::command or a sentence for a button. Put there whole, a
# 10,000-character name takes a sheet's height and a copy gives what was shown. A text field the member
# edits opens with a record's text only through PrefilledField::prefill, which keeps the text's
# direction controls from turning the field (a field made with it, `new QLineEdit(qs(chat.name))`, or
# given it, `setText`, `setTextValue`); a clipboard or a text layout shows nothing of its own. The
# receiver is a label, a button or a field by its declaration in the source or its header (a Qt class,
# or a class of the app's made from one), or by the declared return type of the function that made it
# (`auto* link = AdminTables::linkButton(...)`). The text is followed as outside_carriers.cmake
# reads it. Run as a script over the sources:
# cmake -DAPP=<app folder> -DROOT=<the project's folder> -P outside_set_text.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/outside_carriers.cmake)
record_text_fields(fields)

app_sources(headers .hpp)
app_sources(sources .cpp)
files_holding(deriving ": public Q" ${headers})

# The Qt classes given and the app's classes made from them (a class made from one of those too), as
# one regex in `classes_out`; the functions that make or hand out one of them, by their declared return
# type (`QLabel* caption(...)`), in `makers_out`: a receiver bound to what one returns (`auto* title =
# AdminLook::caption(...)`) is one.
function(receivers classes_out makers_out)
    set(classes ${ARGN})
    foreach(pass RANGE 1)
        list(JOIN classes "|" bases)
        declared_names(classes "class [A-Za-z_][A-Za-z0-9_]*( final)? : public (${bases})[^A-Za-z0-9_]"
                       "^class ([A-Za-z_][A-Za-z0-9_]*).*$" ${deriving})
        list(REMOVE_DUPLICATES classes)
    endforeach()
    list(JOIN classes "|" joined)
    set(makers "")
    declared_names(makers "(${joined})[ ]*[*&][ ]*([A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*[(]"
                   "^.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[(]$" ${headers} ${sources})
    list(REMOVE_DUPLICATES makers)
    list(JOIN makers "|" made)
    set(${classes_out} "${joined}" PARENT_SCOPE)
    set(${makers_out} "${made}" PARENT_SCOPE)
endfunction()
receivers(shown made QLabel QPushButton QToolButton QAbstractButton QCheckBox QRadioButton)
receivers(edited editMade QLineEdit)

# Whether `declarations` declare `receiver` as one of `classes` or bind it to what one of `makers` made.
function(declared_as out declarations receiver classes makers)
    set(${out} FALSE PARENT_SCOPE)
    if(declarations MATCHES "(^|[^A-Za-z0-9_])(${classes})[ ]*[*&]?[ ]*${receiver}[^A-Za-z0-9_]" OR
       declarations MATCHES "[^A-Za-z0-9_.>]${receiver}[ \n]*(=|[(])[ \n]*new[ ]+(${classes})[^A-Za-z0-9_]" OR
       (makers AND declarations MATCHES "[^A-Za-z0-9_.>]${receiver}[ \n]*(=|[(])[ \n]*([A-Za-z_][A-Za-z0-9_]*(::|[.]|->))*(${makers})[ \n]*[(]"))
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
set(prefilled "")
foreach(source IN LISTS sources)
    file(READ "${source}" raw)
    if(NOT raw MATCHES "setText[(]|setTextValue[(]|new (${edited})[(]")
        continue()
    endif()
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    # A field made with a record's text, or a prompt's field given it.
    read_carried("${source}" "${fields}" OFF content)
    set(opened "")
    foreach(text IN LISTS raw content)
        foreach(opener IN ITEMS "new (${edited})" "[A-Za-z_][A-Za-z0-9_]*[ ]*(->|[.])setTextValue")
            string(REGEX MATCHALL "${opener}[(][ \n]*((qs|QString::fromStdString|QString::fromUtf8)[(]${value}[)]|${carried})[ \n]*[,)]"
                   found "${text}")
            list(APPEND opened ${found})
        endforeach()
    endforeach()
    foreach(match IN LISTS opened)
        string(REGEX REPLACE "^.*(\\.|->)([A-Za-z_][A-Za-z0-9_]*)[)]?[ \n]*[,)]$" "\\2" field "${match}")
        list(FIND fields "${field}" known)
        if(known GREATER -1)
            set(prefilled "${prefilled}\n  ${relative}: ${match}")
        endif()
    endforeach()

    # A record's text converted in place (`qs(buddy.name)`): a record holds UTF-8, a label takes a QString,
    # so a value given as it is (`hint.text`) is a QString the app made.
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ ]*(->|[.])setText[(][ \n]*(qs|QString::fromStdString|QString::fromUtf8)[(]${value}[)][ \n]*[)]"
           set "${raw}")
    # A name that carries a record's text.
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ ]*(->|[.])setText[(][ \n]*${carried}[ \n]*[)]" named "${content}")
    list(APPEND set ${named})
    if(NOT set)
        continue()
    endif()
    # The receivers' declarations: in the source, or in its header for a window's members. As written
    # too, for a class whose name took a record's text the way a name bound to it does
    # (`new QLineEdit(qs(chat.name))`).
    set(declarations "${content}${raw}")
    string(REGEX REPLACE "\\.cpp$" ".hpp" header "${source}")
    if(EXISTS "${header}")
        file(READ "${header}" declared)
        string(APPEND declarations "${declared}")
    endif()
    foreach(match IN LISTS set)
        string(REGEX REPLACE "^.*(\\.|->)([A-Za-z_][A-Za-z0-9_]*)[ \n]*[)]+$" "\\2" field "${match}")
        list(FIND fields "${field}" known)
        if(known EQUAL -1)
            continue()
        endif()
        string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" receiver "${match}")
        declared_as(label "${declarations}" "${receiver}" "${shown}" "${made}")
        declared_as(field "${declarations}" "${receiver}" "${edited}" "${editMade}")
        if(label)
            add_fault("${relative}" "${match}")
        elseif(field)
            set(prefilled "${prefilled}\n  ${relative}: ${match}")
        endif()
    endforeach()
endforeach()

if(prefilled)
    string(REGEX REPLACE "[ ]+" " " prefilled "${prefilled}")
    string(APPEND faults "\n A field the member edits opened with a record's text; prefill it with PrefilledField::prefill, "
                         "which keeps its direction controls from turning the field:${prefilled}")
endif()
fail_on_faults("A record's text put whole in a label or a button; show it with PlainByDefault::setOutsideText, "
               "setCutText or setMixedText (a label) or PlainText::command (a button) "
               "(carried.outsideText: a name or a value that carries it)")
