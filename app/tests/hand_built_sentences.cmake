# Fails when a window joins the app's own words to a record's text by hand ("Delete " + room.name,
# QString("%1 is live").arg(alert.name)) rather than writing the sentence with the text as an outside
# piece (Sentence::of, Sentence::outside): joined, a long name pushes the words after it
# out of their place and a right-to-left or overriding one turns them around. The compiler refuses a
# record's OutsideWords made a QString by `qs()`, but not what it can't tell from the app's words: the
# UTF-8 joined before it is converted (`qs("Warn " + buddy.name)`, an OutsideWords is a std::string to
# the standard library), and what OutsideText showed of it joined after (`"Warn " +
# OutsideText::line(buddy.name)`), which this check keeps. The text is followed as outside_carriers.cmake
# reads it: a record's field however the source carries it. Words are a literal with a word of two
# letters and a space, or a sentence's mark; a key or a path ("rooms/" + name) is not a sentence.
# Run as a script over the sources:
# cmake -DAPP=<app folder> -DROOT=<the project's folder> -P hand_built_sentences.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/outside_carriers.cmake)
record_text_fields(fields)

app_sources(sources .cpp)

# Whether a literal's text reads as the app's words.
function(reads_as_words literal out)
    set(${out} FALSE PARENT_SCOPE)
    if(literal MATCHES "[A-Za-z][A-Za-z].* |[^ ] .*[A-Za-z][A-Za-z]|[?!]|'s|\\\\u201[CD]")
        set(${out} TRUE PARENT_SCOPE)
    endif()
    # The app's own markup, its parts escaped, is a label's that opts in to it.
    if(literal MATCHES "<[a-z/][^>]*>")
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
foreach(source IN LISTS sources)
    read_carried("${source}" "${fields}" ON content)
    file(RELATIVE_PATH relative "${APP}/.." "${source}")
    # Words, then a record's text: "Delete " + room.name. The record's text, then words: owner + "'s
    # room". The record's text put into a sentence's place: QString("%1 is live").arg(alert.name).
    # A value, not a call: a record's text is a field, and a getter (`site->host()`) is a model's.
    string(REGEX MATCHALL "${literal}[ \n]*[+][ \n]*${value}[^(A-Za-z0-9_]" before "${content}")
    string(REGEX MATCHALL "${value}(\\.value_or\\([^()]*\\))?[ \n]*[+][ \n]*${literal}" after "${content}")
    string(REGEX MATCHALL "${literal}[ \n)]*[.]arg[(][ \n]*((qs|QString::fromStdString|QString::fromUtf8)[(])?${value}[^(A-Za-z0-9_]" argued
           "${content}")
    foreach(match IN LISTS before after argued)
        # The words and the field stand at the two ends of the match, one way round or the other.
        if(match MATCHES "\"$")
            string(REGEX MATCH "${literal}$" words "${match}")
            string(REGEX MATCH "^${value}" field "${match}")
            string(REGEX REPLACE "^.*(\\.|->)" "" field "${field}")
        else()
            string(REGEX MATCH "^${literal}" words "${match}")
            string(REGEX MATCH "[A-Za-z0-9_]*.$" field "${match}")
            string(REGEX REPLACE ".$" "" field "${field}")
        endif()
        list(FIND fields "${field}" known)
        reads_as_words("${words}" prose)
        # Words glued to the text make one word of it, a name of the app's (a variable, a key), not a sentence.
        if((match MATCHES "\"$" AND words MATCHES "^\"[A-Za-z0-9_]") OR
           (match MATCHES "^\"" AND match MATCHES "[+]" AND words MATCHES "[A-Za-z0-9_/]\"$"))
            set(prose FALSE)
        endif()
        if(known GREATER -1 AND prose)
            add_fault("${relative}" "${match}")
        endif()
    endforeach()
endforeach()

fail_on_faults("The app's words joined by hand to a record's text; write the sentence with Sentence::of, "
               "the text an outside piece of it (carried.outsideText: a name or a value that carries it)")
