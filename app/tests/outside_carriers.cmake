# What the check that follows outside text through the application's sources (hand_built_sentences.cmake)
# reads: the records' text fields from outside, read from the records themselves (every `OutsideWords` or
# optional one in a record with a field table, but a name another record gives a number or a flag), so
# that a new record or field is followed without being listed; and a source as the check reads it, in
# which every name and value that carries outside text is written `carried.outsideText`. The text is
# followed where a source carries it: converted (`qs(room.name)`), bound to a name (`const QString shown
# = qs(alert.name)`, then `name_ = std::move(shown)`), given as a parameter named like a field (`const
# std::string& topic`), or shown by OutsideText or PlainText on its own (`OutsideText::line(name)`), which
# only outside text is.
# Included by a check run as a script with -DAPP=<app folder> -DROOT=<the project's folder>.
include(${CMAKE_CURRENT_LIST_DIR}/forbidden_lines.cmake)

# A value that may be a record's text (`room.name`, `*alert->detail`), through the members that hold a
# record on the way (`slot.prop.emoji`) once record_text_fields has read them; the field is the last name.
set(value "[*]?[A-Za-z_][A-Za-z0-9_]*(\\(\\))?(\\.|->)([A-Za-z_][A-Za-z0-9_]*)")
set(literal "\"[^\"]*\"")
# What carried outside text is written as once a source is read: a value of a field of its own.
set(carried "carried.outsideText")

# Appends to the list `into` the name `name_regex` takes (its first group) from each declaration
# `declaration_regex` finds in the files, in which a ";" reads as "@".
function(declared_names into declaration_regex name_regex)
    set(names ${${into}})
    foreach(file IN LISTS ARGN)
        file(READ "${file}" content)
        # A ";" would split the declarations into a list's elements.
        string(REPLACE ";" "@" content "${content}")
        string(REGEX MATCHALL "${declaration_regex}" declarations "${content}")
        foreach(declaration IN LISTS declarations)
            string(REGEX REPLACE "${name_regex}" "\\1" name "${declaration}")
            list(APPEND names "${name}")
        endforeach()
    endforeach()
    set(${into} ${names} PARENT_SCOPE)
endfunction()

# The names of the records' text fields, "outsideText" among them. Sets `value` to follow the members
# that hold a record (`Prop prop`, `std::optional<RoomInfo> room`, in a record or in a struct of the
# application's) on the way to a text field.
function(record_text_fields out)
    set(fields "")
    set(others "")
    set(records "")
    set(tabledHeaders "")
    foreach(folder IN ITEMS "${ROOT}/protocol" "${ROOT}/clientkit")
        file(GLOB_RECURSE headers "${folder}/*.hpp")
        files_holding(tabled "fields()" ${headers})
        list(APPEND tabledHeaders ${tabled})
        foreach(header IN LISTS tabled)
            file(READ "${header}" content)
            string(REGEX MATCHALL "\nstruct [A-Z][A-Za-z0-9_]* [{]" declaredRecords "${content}")
            foreach(record IN LISTS declaredRecords)
                string(REGEX REPLACE "^\nstruct ([A-Za-z0-9_]*) [{]$" "\\1" record "${record}")
                list(APPEND records "${record}")
            endforeach()
            # A ";" would split the declarations into a list's elements.
            string(REPLACE ";" "@" content "${content}")
            string(REGEX MATCHALL "\n    [A-Za-z_:<>, ]+ [a-z][A-Za-z0-9_]*( = [^\n@]*)?@" declared "${content}")
            foreach(declaration IN LISTS declared)
                string(REGEX REPLACE "^\n    ([A-Za-z_:<>, ]+) ([a-z][A-Za-z0-9_]*)( = .*)?@$" "\\1" type "${declaration}")
                string(REGEX REPLACE "^\n    ([A-Za-z_:<>, ]+) ([a-z][A-Za-z0-9_]*)( = .*)?@$" "\\2" name "${declaration}")
                if(type MATCHES "^(std::optional<OutsideWords>|OutsideWords)$")
                    list(APPEND fields "${name}")
                elseif(type MATCHES "^(std::optional<)?(bool|int|int32_t|int64_t|uint32_t|uint64_t|double)>?$")
                    list(APPEND others "${name}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES fields)
    # A name that is a number or a flag in another record ("online") can't be told from the text by name.
    if(others)
        list(REMOVE_ITEM fields ${others})
    endif()
    list(LENGTH fields known)
    if(known LESS 20)
        message(FATAL_ERROR "Found only ${known} text fields in the records under ${ROOT}: the check reads no records")
    endif()
    list(APPEND fields "outsideText")
    set(${out} "${fields}" PARENT_SCOPE)
    # The members that hold a record, declared in a record or in a header of the application's.
    list(REMOVE_DUPLICATES records)
    list(JOIN records "|" recordTypes)
    file(GLOB_RECURSE appHeaders "${APP}/*.hpp")
    set(links "")
    declared_names(links "\n +(const )?(std::optional<)?(${recordTypes})>? [a-z][A-Za-z0-9_]*( = [^\n@]*)?@"
                   "^.* ([a-z][A-Za-z0-9_]*)( = [^\n@]*)?@$" ${tabledHeaders} ${appHeaders})
    list(REMOVE_DUPLICATES links)
    # Each link one alternative of one group: a regex holds few groups.
    list(TRANSFORM links PREPEND "(\\.|->)")
    list(TRANSFORM links REPLACE "^[(][^)]*[)]" "[-]?[.>]")
    list(JOIN links "|" through)
    if(through)
        set(value "[*]?[A-Za-z_][A-Za-z0-9_]*(\\(\\))?(${through})*(\\.|->)([A-Za-z_][A-Za-z0-9_]*)" PARENT_SCOPE)
    endif()
endfunction()

# The source's text as the checks read it; `fields` are the records' text fields. With `shown` ON, what
# OutsideText or PlainText showed on its own carries outside text too (joined to words, it is still a
# hand-built sentence); OFF, it is what it is, outside text already shown through the one mechanism.
function(read_carried source fields shown out)
    file(READ "${source}" content)
    # Comments hold no code; an escaped quote would end a literal early; a ";" would split the text.
    string(REGEX REPLACE "\\\\\\\\" "" content "${content}")
    string(REGEX REPLACE "\\\\\"" "'" content "${content}")
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    string(REPLACE ";" "," content "${content}")
    # A list keeps what is between brackets in one element.
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    # A literal made a QString is the literal; a text converted or moved is the text.
    string(REGEX REPLACE "(QStringLiteral|QLatin1String|QStringView)[(](${literal})[)]" "\\2" content "${content}")
    string(REGEX REPLACE "(qs|QString::fromStdString|QString::fromUtf8|std::move|std::string)[(]([^()\"]*)[)]" "\\2"
           content "${content}")
    # What OutsideText or PlainText shows on its own is outside text.
    if(shown)
        string(REGEX REPLACE "(OutsideText::(line|cutLine|shownCutLine)|PlainText::(line|command))[(][^()]*[)]" "${carried}"
               content "${content}")
    endif()
    # The names that carry outside text: a parameter named like a field, or a name bound to a field's
    # text or to a name that carries it.
    set(carriers "")
    string(REGEX MATCHALL "(std::string|std::string_view|QString)( const)?[ ]*&?[ ]*[a-z][A-Za-z0-9_]*[ ]*[,)]" given
           "${content}")
    foreach(parameter IN LISTS given)
        string(REGEX REPLACE "^.*[^A-Za-z0-9_]([a-z][A-Za-z0-9_]*)[ ]*[,)]$" "\\1" name "${parameter}")
        list(FIND fields "${name}" known)
        if(known GREATER -1)
            list(APPEND carriers "${name}")
        endif()
    endforeach()
    foreach(pass RANGE 1)
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \n]*(=|[(]|[{])[ \n]*${value}[ \n]*[,)}]" bound "${content}")
        foreach(binding IN LISTS bound)
            string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" name "${binding}")
            string(REGEX REPLACE "^.*(\\.|->)([A-Za-z_][A-Za-z0-9_]*)[ \n]*[,)}]$" "\\2" field "${binding}")
            list(FIND fields "${field}" known)
            if(known GREATER -1 AND NOT name STREQUAL "carried")
                list(APPEND carriers "${name}")
            endif()
        endforeach()
        if(NOT carriers)
            break()
        endif()
        list(REMOVE_DUPLICATES carriers)
        list(JOIN carriers "|" names)
        set(carriers "")
        # Twice, since a match takes the character after the name, which may come before it again.
        foreach(twice RANGE 1)
            string(REGEX REPLACE "([^A-Za-z0-9_.>:])(${names})([^A-Za-z0-9_(])" "\\1${carried}\\3" content "${content}")
        endforeach()
    endforeach()
    set(${out} "${content}" PARENT_SCOPE)
endfunction()
