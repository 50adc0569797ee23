# Lists the cases of a gtest program and writes the CTest file that runs them, one entry per
# test suite: "<prefix><suite>" runs the program with --gtest_filter=<suite>.* (every case of the
# suite in one process, each case's name and result in the output, each failing case named at
# the end), or one entry "<prefix><suite>.<case>" per case for the suites whose cases each need a
# process of their own (PER_CASE: "*" for all, or the suites' names with commas between them).
# Run in script mode after each link of the program:
#   cmake -DEXE=... [-DEMULATOR=...] -DPREFIX=... -DOUT=... -DWORKDIR=... -DTIMEOUT=s
#         -DPROPS=<file of set_tests_properties arguments> [-DPER_CASE=...] -P gtest_suites.cmake
cmake_minimum_required(VERSION 3.20)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} ${EXE} --gtest_list_tests
    WORKING_DIRECTORY ${WORKDIR}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()
file(READ ${PROPS} props)
string(REPLACE "," ";" per_case_suites "${PER_CASE}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(suites)
foreach(line IN LISTS lines)
    # a typed or value-parameterized name carries its parameter after "  # "
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
        set(suite ${CMAKE_MATCH_1})
        list(APPEND suites ${suite})
        set(cases_${suite})
    elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
        list(APPEND cases_${suite} ${CMAKE_MATCH_1})
    endif()
endforeach()
if(NOT suites)
    message(FATAL_ERROR "${EXE} lists no test cases:\n${listing}")
endif()

set(script "")
foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} n)
    if(PER_CASE STREQUAL "*" OR suite IN_LIST per_case_suites)
        foreach(case IN LISTS cases_${suite})
            set(name "${PREFIX}${suite}.${case}")
            string(APPEND script "add_test([==[${name}]==] ${EMULATOR} [==[${EXE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
                "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${TIMEOUT} ${props})\n")
        endforeach()
    else()
        # A hang is still reported within minutes: the case's own limit plus 15 s for each
        # further case of the suite, never more than ten minutes unless one case may take longer.
        math(EXPR limit "${TIMEOUT} + 15 * (${n} - 1)")
        if(limit GREATER 600)
            set(limit 600)
        endif()
        if(limit LESS TIMEOUT)
            set(limit ${TIMEOUT})
        endif()
        set(name "${PREFIX}${suite}")
        string(APPEND script "add_test([==[${name}]==] ${EMULATOR} [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${limit} ${props})\n")
    endif()
endforeach()
file(WRITE ${OUT} "${script}")
