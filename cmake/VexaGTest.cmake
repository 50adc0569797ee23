# GoogleTest from the machine's sources, built -m32 with the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)
set(VEXA_GTEST_SUITES ${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)

# The gtest and gmock headers precompiled once for the test programs (VEXA_TEST_PCH): parsing them
# takes most of the processor time of a test source (some 4 of 5 to 10 processor-seconds), and the
# test sources most of the build's. Off unless asked for (scripts/test.sh does): a precompiled
# header is written anew by each build folder, and the compiler cache, which would otherwise serve
# a fresh checkout the objects another one compiled, hashes it (the cache compiles with it only
# under CCACHE_SLOPPINESS=pch_defines,time_macros, which scripts/test.sh sets). Two donors, as a
# header precompiled for programs (-fPIE) is refused by objects compiled for libraries (-fPIC) and
# the other way round; the compiler takes one only when the options and the macros the headers
# read are the same, and otherwise reads the headers as text (-Winvalid-pch says so).
option(VEXA_TEST_PCH "test programs compiled with the gtest and gmock headers precompiled" OFF)
if(VEXA_TEST_PCH)
    set(_pch_main ${CMAKE_BINARY_DIR}/vexa_test_pch/main.cpp)
    file(CONFIGURE OUTPUT ${_pch_main} CONTENT "int main() { return 0; }\n")
    add_executable(vexa_test_pch_pie EXCLUDE_FROM_ALL ${_pch_main})
    add_library(vexa_test_pch_pic OBJECT EXCLUDE_FROM_ALL ${_pch_main})
    foreach(t vexa_test_pch_pie vexa_test_pch_pic)
        # (gtest's and gmock's include folders and the macros they give their users, which their
        # headers read)
        target_link_libraries(${t} PRIVATE GTest::gtest GTest::gmock)
        target_compile_options(${t} PRIVATE ${VEXA_TEST_OPTIONS} -Winvalid-pch)
        target_precompile_headers(${t} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endforeach()
endif()
# vexa_test_pch(TARGET...): the test targets' sources compiled with the precompiled headers
# (VEXA_TEST_PCH), a program's or a library's.
function(vexa_test_pch)
    if(NOT VEXA_TEST_PCH)
        return()
    endif()
    foreach(t IN LISTS ARGN)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_precompile_headers(${t} REUSE_FROM vexa_test_pch_pie)
        else()
            target_precompile_headers(${t} REUSE_FROM vexa_test_pch_pic)
        endif()
        target_compile_options(${t} PRIVATE -Winvalid-pch)
    endforeach()
endfunction()

# vexa_gtest_objects(NAME SOURCES ... [LIBS ...] [INCLUDES ...]): test sources that several gtest
# programs share (a fixture, a harness), compiled once as for those programs: an object library
# the programs list as $<TARGET_OBJECTS:NAME> among their SOURCES. LIBS give their include folders
# and macros only; the programs link them.
function(vexa_gtest_objects name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
    add_library(${name} OBJECT ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${A_INCLUDES})
    target_compile_options(${name} PRIVATE ${VEXA_TEST_OPTIONS})
    vexa_test_pch(${name})
endfunction()

# vexa_add_gtest(NAME SOURCES ... [LIBS ...] [ENV VAR=VAL ...] [PREFIX text] [TIMEOUT s]
#                [FIXTURES_REQUIRED fixture...] [PER_CASE] [PER_CASE_SUITES suite...]):
# a gtest program whose cases are listed after each link and run under the emulator when needed.
# CTest runs each test suite of the program in one process, as the entry <PREFIX><suite>
# (--gtest_filter=<suite>.*): the output names every case with its result and a failing entry
# lists the failing cases. PER_CASE, for programs whose cases each need a fresh process (they
# start a process-wide service once, or leave state behind), gives one entry
# <PREFIX><suite>.<case> per case instead; PER_CASE_SUITES does so for the suites named. TIMEOUT is one case's limit (120 s unless given);
# every entry requires the fixtures named (tests that make what the cases read). Its entries are
# of tier 1 (below).
function(vexa_add_gtest name)
    cmake_parse_arguments(A "PER_CASE" "TIMEOUT;PREFIX" "SOURCES;LIBS;ENV;INCLUDES;FIXTURES_REQUIRED;PER_CASE_SUITES" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${A_INCLUDES})
    target_compile_options(${name} PRIVATE ${VEXA_TEST_OPTIONS})
    vexa_test_pch(${name})
    set(timeout 120)
    if(A_TIMEOUT)
        set(timeout ${A_TIMEOUT})
    endif()
    set(per_case "${A_PER_CASE_SUITES}")
    if(A_PER_CASE)
        set(per_case "*")
    endif()
    vexa_gtest_entries(${name} "${A_PREFIX}" ${timeout} "${per_case}" "tier1" "${A_ENV}" "${A_FIXTURES_REQUIRED}")
endfunction()

# vexa_gtest_entries(target prefix timeout per_case labels env fixtures): the CTest entries of a
# gtest program (see vexa_add_gtest; per_case is "*" for every suite, or the suites run one case
# per process), written by cmake/gtest_suites.cmake after each link and read
# by CTest through the directory's test include files.
function(vexa_gtest_entries name prefix timeout per_case labels env fixtures)
    # The properties go into a file of their own, in bracket quotes: a second VAR=VAL of
    # ENVIRONMENT stays one list and does not become a property name.
    set(props "LABELS [==[${labels}]==]")
    if(env)
        string(APPEND props " ENVIRONMENT [==[${env}]==]")
    endif()
    if(fixtures)
        string(APPEND props " FIXTURES_REQUIRED [==[${fixtures}]==]")
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
    file(GENERATE OUTPUT ${dir}/${name}_props.txt CONTENT "${props}")
    set(entries ${dir}/${name}_entries.cmake)
    string(REPLACE ";" "," per_case "${per_case}")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DEXE=$<TARGET_FILE:${name}>" "-DEMULATOR=${VEXA_EMULATOR}"
            "-DPREFIX=${prefix}" -DOUT=${entries} -DWORKDIR=${dir} -DTIMEOUT=${timeout}
            -DPROPS=${dir}/${name}_props.txt "-DPER_CASE=${per_case}"
            -P ${VEXA_GTEST_SUITES}
        BYPRODUCTS ${entries}
        VERBATIM)
    set(include ${dir}/${name}_include.cmake)
    file(WRITE ${include}
"if(EXISTS [==[${entries}]==])
  include([==[${entries}]==])
else()
  add_test([==[${prefix}${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# Test tiers, a label on every test: tier1 the unit tests (gtest programs and other checks of one
# module, seconds each), tier2 programs run on the virtual machine, the launchers and the real
# Java runtimes (corpus, compiled-code and launcher suites). `ctest -L tier1` is the quick run.
# vexa_test_tier(TIER) labels every test the calling directory registers, also those added after
# the call.
function(vexa_label_directory_tests tier)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(t IN LISTS tests)
        set_property(TEST ${t} APPEND PROPERTY LABELS ${tier})
    endforeach()
endfunction()
macro(vexa_test_tier tier)
    cmake_language(DEFER CALL vexa_label_directory_tests ${tier})
endmacro()

# Tests judged by their output. CTest ignores the exit status of a test that has a pass pattern,
# so a program that writes all it should and then crashes (in a library's unload, at its exit)
# would pass. These tests run through cmake/run_status.sh, which writes the exit status after
# the output ("exit status N" on a line of its own); the pass pattern wants that line last, with
# status 0 or the one given, and the fail pattern always holds the Java runtimes' crash reports
# (the reference runtime's "A fatal error has been detected", its error file hs_err_pid*, the
# JNI checks' "FATAL ERROR"). The command is run as written: a program of this build is given as
# ${VEXA_EMULATOR} $<TARGET_FILE:target> (add_test's own handling of a target name does not apply).
#
# vexa_add_output_test(NAME name COMMAND command... PASS_REGEX re [FAIL_REGEX re] [EXIT_STATUS n])
# PASS_REGEX is matched against the command's output as before (a trailing "$" still means "at
# the end of the output", now just before the status line). Set the other properties with
# set_tests_properties afterwards, but not PASS_ or FAIL_REGULAR_EXPRESSION.
set(VEXA_CRASH_REPORT_REGEX "[Ff]atal error|FATAL ERROR|hs_err_pid")
set(VEXA_RUN_STATUS ${CMAKE_CURRENT_LIST_DIR}/run_status.sh)

# vexa_output_regex(OUT PASS_REGEX [EXIT_STATUS]): the pass pattern of an output test.
function(vexa_output_regex out re)
    set(status 0)
    if(ARGC GREATER 2)
        set(status ${ARGV2})
    endif()
    if(re MATCHES "^(.*[^\\\\])[$]$")
        set(re "(${CMAKE_MATCH_1})")
    else()
        set(re "(${re}).*")
    endif()
    set(${out} "${re}\nexit status ${status}\n$" PARENT_SCOPE)
endfunction()

# vexa_output_fail_regex(OUT [FAIL_REGEX]): the fail pattern of an output test.
function(vexa_output_fail_regex out)
    set(fail "${VEXA_CRASH_REPORT_REGEX}")
    if(ARGC GREATER 1 AND NOT "${ARGV1}" STREQUAL "")
        set(fail "${ARGV1}|${fail}")
    endif()
    set(${out} "${fail}" PARENT_SCOPE)
endfunction()

function(vexa_add_output_test)
    cmake_parse_arguments(A "" "NAME;PASS_REGEX;FAIL_REGEX;EXIT_STATUS" "COMMAND" ${ARGN})
    if(NOT A_NAME OR NOT A_COMMAND OR NOT DEFINED A_PASS_REGEX)
        message(FATAL_ERROR "vexa_add_output_test: NAME, COMMAND and PASS_REGEX are needed")
    endif()
    set(status 0)
    if(DEFINED A_EXIT_STATUS)
        set(status ${A_EXIT_STATUS})
    endif()
    add_test(NAME ${A_NAME} COMMAND ${VEXA_RUN_STATUS} ${A_COMMAND})
    vexa_output_regex(pass "${A_PASS_REGEX}" ${status})
    vexa_output_fail_regex(fail "${A_FAIL_REGEX}")
    # CTest ignores the exit status once a pass pattern is set: run_status.sh writes the status
    # last and the pass pattern ends with it, so a crash after the expected output fails
    # (smoke.jni_crash_at_exit_refused checks that).
    set_tests_properties(${A_NAME} PROPERTIES PASS_REGULAR_EXPRESSION "${pass}" FAIL_REGULAR_EXPRESSION "${fail}")
endfunction()

# vexa_add_output_test_refusal(NAME name COMMAND command... PASS_REGEX re [FAIL_REGEX re]): the
# check of the output tests themselves, on a command that writes all that PASS_REGEX wants and
# then fails (crashes, ends with another status). The test passes when the output holds the
# expected text (a pass pattern alone would have let it through) and the patterns that
# vexa_add_output_test makes of PASS_REGEX and FAIL_REGEX refuse it.
function(vexa_add_output_test_refusal)
    cmake_parse_arguments(A "" "NAME;PASS_REGEX;FAIL_REGEX" "COMMAND" ${ARGN})
    vexa_output_regex(pass "${A_PASS_REGEX}")
    vexa_output_fail_regex(fail "${A_FAIL_REGEX}")
    set(patterns ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.patterns.cmake)
    file(WRITE ${patterns} "set(EXPECTED [==[${A_PASS_REGEX}]==])\nset(PASS [==[${pass}]==])\nset(FAIL [==[${fail}]==])\n")
    add_test(NAME ${A_NAME}
        COMMAND ${CMAKE_COMMAND} -DPATTERNS=${patterns} -P ${CMAKE_SOURCE_DIR}/cmake/output_refusal.cmake
            ${VEXA_RUN_STATUS} ${A_COMMAND})
endfunction()
