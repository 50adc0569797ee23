# Java test classes and the real 32-bit JVM used as a peer in tests.

set(VEXA_JRE32 "$ENV{VEXA_JRE32}")
if(NOT VEXA_JRE32)
    set(VEXA_JRE32 /opt/vexa/jre-i386)
endif()
if(NOT EXISTS ${VEXA_JRE32}/bin/java)
    message(FATAL_ERROR "no i386 Java runtime in ${VEXA_JRE32}: run scripts/setup.sh")
endif()
set(VEXA_JVM32 ${CMAKE_SOURCE_DIR}/scripts/jvm32)
# The i386 runtime, interpreting, as a second reference beside the machine's own for the programs
# whose interpreted runs the tests check (VEXA_JVM32_REF: the command, or empty). The machine's own
# runtime is the oracle of those runs either way; where 32-bit programs run only under the emulator
# the second one costs some 5 processor-seconds a run and finds nothing the first does not, so it
# is left out there unless asked for (-DVEXA_JVM32_REFERENCE=ON).
if(VEXA_EMULATOR)
    option(VEXA_JVM32_REFERENCE "check interpreted runs against the i386 runtime as well" OFF)
else()
    option(VEXA_JVM32_REFERENCE "check interpreted runs against the i386 runtime as well" ON)
endif()
set(VEXA_JVM32_REF)
if(VEXA_JVM32_REFERENCE)
    set(VEXA_JVM32_REF "${VEXA_JVM32} -Xint")
endif()
find_program(VEXA_JASMIN jasmin)
# The Java tools of the build (javac, jasmin) run short: without the optimising compiler, with one
# compiler thread and with the serial collector they take a quarter of the processor time and give
# the same classes.
set(VEXA_JAVA_TOOL_OPTIONS -XX:TieredStopAtLevel=1 -XX:CICompilerCount=1 -XX:+UseSerialGC)
list(TRANSFORM VEXA_JAVA_TOOL_OPTIONS PREPEND -J OUTPUT_VARIABLE VEXA_JAVAC_OPTIONS)
list(JOIN VEXA_JAVA_TOOL_OPTIONS " " _tool_options)
set(VEXA_JASMIN_ENV "JDK_JAVA_OPTIONS=${_tool_options}")
# The machine's own Java runtime as the tests run it (VEXA_HOST_JAVA, one command word): with the
# same options, which change no program's output and cost a half to two thirds of the processor
# time of its defaults (a garbage-collecting program the most). javap lies beside it in the JDK.
set(VEXA_HOST_JAVA ${CMAKE_BINARY_DIR}/tools/hostjava)
set(VEXA_HOST_JAVAP ${VEXA_HOST_JDK}/bin/javap)
file(CONFIGURE OUTPUT ${VEXA_HOST_JAVA}
    CONTENT "#!/bin/sh\nexec \"${VEXA_HOST_JDK}/bin/java\" ${_tool_options} \"$@\"\n")
file(CHMOD ${VEXA_HOST_JAVA} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
# javac as the tests run it on the programs they write (VEXA_HOST_JAVAC, one command word): the
# build's tool options again, the same classes at a third of the processor time.
set(VEXA_HOST_JAVAC ${CMAKE_BINARY_DIR}/tools/hostjavac)
list(JOIN VEXA_JAVAC_OPTIONS " " _javac_options)
file(CONFIGURE OUTPUT ${VEXA_HOST_JAVAC}
    CONTENT "#!/bin/sh\nexec \"${VEXA_JAVAC}\" ${_javac_options} \"$@\"\n")
file(CHMOD ${VEXA_HOST_JAVAC} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# vexa_add_java(TARGET SOURCE_DIR OUTPUT_DIR [BOOTCLASSPATH path] [CLASSPATH path] [DEPENDS ...])
# Compiles every .java below SOURCE_DIR to class file version 52 into OUTPUT_DIR.
function(vexa_add_java)
    cmake_parse_arguments(A "" "TARGET;SOURCE_DIR;OUTPUT_DIR;BOOTCLASSPATH;CLASSPATH" "DEPENDS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_SOURCE_DIR}/*.java)
    if(A_BOOTCLASSPATH)
        set(release -source 8 -target 8 -bootclasspath ${A_BOOTCLASSPATH} -Xlint:-options)
    else()
        set(release --release 8)
    endif()
    set(cp)
    if(A_CLASSPATH)
        set(cp -cp ${A_CLASSPATH})
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}.javac.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${A_OUTPUT_DIR}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
        COMMAND ${VEXA_JAVAC} ${VEXA_JAVAC_OPTIONS} ${release} ${cp} -encoding UTF-8 -nowarn -d ${A_OUTPUT_DIR} ${srcs}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${srcs} ${A_DEPENDS}
        COMMENT "javac ${A_TARGET}"
        VERBATIM)
    add_custom_target(${A_TARGET} ALL DEPENDS ${stamp})
endfunction()

# vexa_add_jasmin(TARGET OUTPUT_DIR SOURCES ...): assembles Jasmin sources into class files.
function(vexa_add_jasmin)
    cmake_parse_arguments(A "" "TARGET;OUTPUT_DIR" "SOURCES" ${ARGN})
    if(NOT VEXA_JASMIN)
        message(FATAL_ERROR "jasmin not found: run scripts/setup.sh")
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}.jasmin.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
        COMMAND ${CMAKE_COMMAND} -E env "${VEXA_JASMIN_ENV}"
                ${VEXA_JASMIN} -d ${A_OUTPUT_DIR} ${A_SOURCES}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${A_SOURCES}
        COMMENT "jasmin ${A_TARGET}"
        VERBATIM)
    add_custom_target(${A_TARGET} ALL DEPENDS ${stamp})
endfunction()

# vexa_add_jvm32_test(NAME CLASS [CLASSPATH path] [LIBPATH dir] [ARGS ...] [PASS_REGEX re]
#                     [FAIL_REGEX re] [JVM_OPTIONS ...] [TIMEOUT s])
# Runs a Java class on the real i386 JVM (under the emulator) as a test. With PASS_REGEX it is an
# output test (vexa_add_output_test): the output must match and the runtime must end with status 0.
function(vexa_add_jvm32_test)
    cmake_parse_arguments(A "" "NAME;CLASS;CLASSPATH;LIBPATH;PASS_REGEX;FAIL_REGEX;TIMEOUT" "ARGS;JVM_OPTIONS" ${ARGN})
    set(opts)
    if(A_LIBPATH)
        list(APPEND opts -Djava.library.path=${A_LIBPATH})
    endif()
    set(command ${VEXA_JVM32} ${opts} ${A_JVM_OPTIONS} -cp ${A_CLASSPATH} ${A_CLASS} ${A_ARGS})
    if(DEFINED A_PASS_REGEX)
        vexa_add_output_test(NAME ${A_NAME} COMMAND ${command} PASS_REGEX "${A_PASS_REGEX}"
            FAIL_REGEX "${A_FAIL_REGEX}")
    else()
        add_test(NAME ${A_NAME} COMMAND ${command})
    endif()
    set(timeout 180)
    if(A_TIMEOUT)
        set(timeout ${A_TIMEOUT})
    endif()
    set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${timeout} LABELS tier2
        ENVIRONMENT "VEXA_JRE32=${VEXA_JRE32}")
endfunction()
