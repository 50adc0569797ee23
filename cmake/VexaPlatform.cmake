# Compiler flags, output folders and the IA-32 emulator.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS ON)
set(CMAKE_C_STANDARD 11)

# Rebuilds of unchanged sources (another checkout, a fresh clone on the same machine) come
# from the compiler cache when one is installed.
find_program(VEXA_CCACHE ccache)
if(VEXA_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${VEXA_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VEXA_CCACHE})
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-m32 -Wall -Wextra -Wno-unused-parameter -fno-strict-aliasing)
add_link_options(-m32)

# The test programs carry the compiler and its debug information; gold links them with half the
# processor time of the default linker. Used where it is installed (binutils ships it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold VEXA_LINKER_GOLD)
if(VEXA_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
endif()

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/static)

# Does a 32-bit program run directly on this machine? If not, every 32-bit program
# (tests, gtest discovery) runs under qemu-i386: the statically linked build of the emulator
# when installed, which starts without loading some twenty host libraries (a fifth less
# processor time per short run; the suite starts several thousand).
set(_probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/ia32probe)
file(MAKE_DIRECTORY ${_probe_dir})
file(WRITE ${_probe_dir}/probe.c "int main(void){return sizeof(void*) == 4 ? 0 : 1;}\n")
try_run(VEXA_IA32_RUNS VEXA_IA32_BUILDS
        SOURCES ${_probe_dir}/probe.c
        COMPILE_DEFINITIONS -m32
        LINK_OPTIONS -m32)
if(NOT VEXA_IA32_BUILDS)
    message(FATAL_ERROR "cannot build 32-bit programs: install g++-multilib (scripts/setup.sh)")
endif()
if(VEXA_IA32_RUNS STREQUAL "0")
    set(VEXA_EMULATOR "")
    message(STATUS "IA-32 programs run directly")
else()
    find_program(VEXA_QEMU_I386 NAMES qemu-i386-static qemu-i386 REQUIRED)
    set(VEXA_EMULATOR ${VEXA_QEMU_I386})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXA_QEMU_I386})
    message(STATUS "IA-32 programs run under ${VEXA_QEMU_I386}")
endif()

find_program(VEXA_OBJDUMP objdump REQUIRED)
# The check that a library's objects define no weak symbol of their own (weak_definitions.py).
find_program(VEXA_READELF readelf REQUIRED)
set(VEXA_WEAK_DEFINITIONS ${CMAKE_CURRENT_LIST_DIR}/weak_definitions.py)

# JNI headers: the ones of the machine's JDK (the JNI types are the same on IA-32).
find_program(VEXA_JAVAC javac REQUIRED)
get_filename_component(_javac_real ${VEXA_JAVAC} REALPATH)
get_filename_component(VEXA_HOST_JDK ${_javac_real} DIRECTORY)
get_filename_component(VEXA_HOST_JDK ${VEXA_HOST_JDK} DIRECTORY)
set(VEXA_JNI_INCLUDE ${VEXA_HOST_JDK}/include ${VEXA_HOST_JDK}/include/linux ${CMAKE_SOURCE_DIR}/host/vm/include)
