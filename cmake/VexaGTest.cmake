# GoogleTest from the machine's sources, built -m32 with the rest.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# vexa_add_gtest(NAME SOURCES ... [LIBS ...] [ENV VAR=VAL ...] [PREFIX text] [PROPERTIES ...]):
# a gtest program whose cases are discovered and run under the emulator when needed; PREFIX
# goes in front of every discovered case name.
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
    # Several VAR=VAL entries travel as one escaped list through test discovery.
    string(REPLACE ";" "\\;" env "${A_ENV}")
    gtest_discover_tests(${name}
        TEST_PREFIX "${A_PREFIX}"
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
endfunction()
