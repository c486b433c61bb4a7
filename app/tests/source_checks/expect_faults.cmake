# Runs a check over a folder of its cases and fails unless it reports each of the EXPECTED faults and
# none of the UNEXPECTED ones ("|"-separated lists of texts a fault line holds).
# cmake -DCHECK=<check script> -DAPP=<cases folder> [-DWORK=<a scratch folder>] -DROOT=<project> -DEXPECTED=...
#   -DUNEXPECTED=... -P expect_faults.cmake
# A check over the session's sources reads its folder as SESSION and copies it under WORK.
execute_process(COMMAND ${CMAKE_COMMAND} -DAPP=${APP} -DSESSION=${APP} -DWORK=${WORK} -DROOT=${ROOT} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0)
    message(FATAL_ERROR "The check found nothing in ${APP}")
endif()
string(REGEX REPLACE "[ \n]+" " " output "${output}")
string(REPLACE "|" ";" EXPECTED "${EXPECTED}")
string(REPLACE "|" ";" UNEXPECTED "${UNEXPECTED}")
foreach(fault IN LISTS EXPECTED)
    string(FIND "${output}" "${fault}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The check missed: ${fault}\n${output}")
    endif()
endforeach()
foreach(fault IN LISTS UNEXPECTED)
    string(FIND "${output}" "${fault}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "The check reported what is not a sentence: ${fault}\n${output}")
    endif()
endforeach()
