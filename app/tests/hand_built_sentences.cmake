# Fails when a window joins the app's own words to a record's text by hand ("Delete " + room.name,
# QString("%1 is live").arg(alert.name)) rather than writing the sentence with the text as an outside
# piece (OutsideText::sentence, OutsideText::Sentence): joined, a long name pushes the words after it
# out of their place and a right-to-left or overriding one turns them around. The records' text fields
# are read from the records themselves (every `std::string` or optional one in a record with a field
# table, but a name another record gives a number or a flag), so a new record or field is checked
# without being listed. Words are a literal with a word of two letters and a space, or a sentence's
# mark; a key or a path ("rooms/" + name) is not a sentence.
# Run as a script over the sources:
# cmake -DAPP=<app folder> -DROOT=<the project's folder> -P hand_built_sentences.cmake
cmake_minimum_required(VERSION 3.25)

set(fields "")
set(others "")
foreach(folder IN ITEMS "${ROOT}/protocol" "${ROOT}/clientkit")
    file(GLOB_RECURSE headers "${folder}/*.hpp")
    foreach(header IN LISTS headers)
        file(READ "${header}" content)
        string(FIND "${content}" "fields()" tabled)
        if(tabled EQUAL -1)
            continue()
        endif()
        # A ";" would split the declarations into a list's elements.
        string(REPLACE ";" "@" content "${content}")
        string(REGEX MATCHALL "\n    [A-Za-z_:<>, ]+ [a-z][A-Za-z0-9_]*( = [^\n@]*)?@" declared "${content}")
        foreach(declaration IN LISTS declared)
            string(REGEX REPLACE "^\n    ([A-Za-z_:<>, ]+) ([a-z][A-Za-z0-9_]*)( = .*)?@$" "\\1" type "${declaration}")
            string(REGEX REPLACE "^\n    ([A-Za-z_:<>, ]+) ([a-z][A-Za-z0-9_]*)( = .*)?@$" "\\2" name "${declaration}")
            if(type MATCHES "^(std::optional<std::string>|std::string)$")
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

file(GLOB_RECURSE sources "${APP}/*.cpp")
list(FILTER sources EXCLUDE REGEX "/app/tests/")

# Whether a literal's text reads as the app's words.
function(reads_as_words literal out)
    set(${out} FALSE PARENT_SCOPE)
    if(literal MATCHES "[A-Za-z][A-Za-z].* |[^ ] .*[A-Za-z][A-Za-z]|[?!]|'s|\\\\u201[CD]")
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

set(value "[*]?[A-Za-z_][A-Za-z0-9_]*(\\(\\))?(\\.|->)([A-Za-z_][A-Za-z0-9_]*)")
set(literal "\"[^\"]*\"")
set(faults "")
foreach(source IN LISTS sources)
    file(READ "${source}" content)
    # Comments hold no code; an escaped quote would end a literal early; a ";" would split the text.
    string(REGEX REPLACE "\\\\\\\\" "" content "${content}")
    string(REGEX REPLACE "\\\\\"" "'" content "${content}")
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    string(REPLACE ";" "," content "${content}")
    # A list keeps what is between brackets in one element.
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    # Words, then a record's text: "Delete " + room.name. The record's text, then words: owner + "'s
    # room". The record's text put into a sentence's place: QString("%1 is live").arg(alert.name).
    string(REGEX MATCHALL "${literal}[ \n]*[+][ \n]*${value}" before "${content}")
    string(REGEX MATCHALL "${value}(\\.value_or\\([^()]*\\))?[ \n]*[+][ \n]*${literal}" after "${content}")
    string(REGEX MATCHALL "${literal}[ \n)]*[.]arg[(][ \n]*((qs|QString::fromStdString|QString::fromUtf8)[(])?${value}" argued
           "${content}")
    foreach(match IN LISTS before after argued)
        # The words and the field stand at the two ends of the match, one way round or the other.
        if(match MATCHES "\"$")
            string(REGEX MATCH "${literal}$" words "${match}")
            string(REGEX REPLACE "^${value}.*$" "\\3" field "${match}")
        else()
            string(REGEX MATCH "^${literal}" words "${match}")
            string(REGEX MATCH "[A-Za-z0-9_]*$" field "${match}")
        endif()
        list(FIND fields "${field}" known)
        reads_as_words("${words}" prose)
        if(known GREATER -1 AND prose)
            string(REGEX REPLACE "[ \n]+" " " match "${match}")
            string(APPEND faults "\n  ${relative}: ${match}")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "The app's words joined by hand to a record's text; write the sentence with OutsideText::sentence, "
                        "the text an outside piece of it:${faults}")
endif()
