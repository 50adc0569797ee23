# GoogleTest from the machine's sources, built -m32 with the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# vexa_add_gtest(NAME SOURCES ... [LIBS ...] [ENV VAR=VAL ...] [PREFIX text] [PROPERTIES ...]):
# a gtest program whose cases are discovered and run under the emulator when needed; PREFIX
# goes in front of every discovered case name. Its cases are of tier 1 (below).
function(vexa_add_gtest name)
    cmake_parse_arguments(A "" "TIMEOUT;PREFIX" "SOURCES;LIBS;ENV;INCLUDES" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${A_INCLUDES})
    target_compile_options(${name} PRIVATE -O1 -g)
    set(timeout 120)
    if(A_TIMEOUT)
        set(timeout ${A_TIMEOUT})
    endif()
    # Several VAR=VAL entries travel as one escaped list through test discovery. An empty
    # ENVIRONMENT would take the next word (LABELS) as its value: it is passed only when set.
    string(REPLACE ";" "\\;" env "${A_ENV}")
    if(A_ENV)
        gtest_discover_tests(${name}
            TEST_PREFIX "${A_PREFIX}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}" LABELS tier1)
    else()
        gtest_discover_tests(${name}
            TEST_PREFIX "${A_PREFIX}"
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT ${timeout} LABELS tier1)
    endif()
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
