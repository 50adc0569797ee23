# GoogleTest from the machine's sources, built -m32 with the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# vexa_add_gtest(NAME SOURCES ... [LIBS ...] [ENV VAR=VAL ...] [PREFIX text] [TIMEOUT s]
#                [FIXTURES_REQUIRED fixture...]):
# a gtest program whose cases are discovered and run under the emulator when needed; PREFIX
# goes in front of every discovered case name; every case requires the fixtures named (tests
# that make what the cases read). Its cases are of tier 1 (below).
function(vexa_add_gtest name)
    cmake_parse_arguments(A "" "TIMEOUT;PREFIX" "SOURCES;LIBS;ENV;INCLUDES;FIXTURES_REQUIRED" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${A_INCLUDES})
    target_compile_options(${name} PRIVATE -O1 -g)
    set(timeout 120)
    if(A_TIMEOUT)
        set(timeout ${A_TIMEOUT})
    endif()
    # The cases' properties go into a file of their own that CTest reads after the discovered
    # cases: the discovery's own PROPERTIES flatten every list, so that a second VAR=VAL of
    # ENVIRONMENT became a property name and took the properties behind it (LABELS) with it.
    gtest_discover_tests(${name}
        TEST_PREFIX "${A_PREFIX}"
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${name}_TESTS)
    set(props "TIMEOUT ${timeout} LABELS tier1")
    if(A_ENV)
        string(APPEND props " ENVIRONMENT [==[${A_ENV}]==]")
    endif()
    if(A_FIXTURES_REQUIRED)
        string(APPEND props " FIXTURES_REQUIRED [==[${A_FIXTURES_REQUIRED}]==]")
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
"if(DEFINED ${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES ${props})
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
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
