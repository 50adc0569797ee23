# Writes the Jasmin source of vj.SwitchStrides to OUT: lookup switches over evenly spaced keys,
# each case storing its own int constant into one local and every key outside the cases
# storing -1 (javac would make table switches of most of them). Key k stores 3k + 1. The
# spacing decides whether the switch is dense enough for a table of constants: one successor
# entry per five key values at least, and a range below 1000.
# Run as: cmake -DOUT=<file> -P gen_switch_strides.cmake

function(stride_method name step last comment out)
    set(text "; ${comment}\n.method public static ${name}(I)I\n    .limit stack 1\n    .limit locals 2\n")
    string(APPEND text "    iload_0\n    lookupswitch\n")
    set(cases "")
    set(i 0)
    foreach(key RANGE 0 ${last} ${step})
        string(APPEND text "        ${key} : K${i}\n")
        math(EXPR value "3 * ${key} + 1")
        string(APPEND cases "K${i}:\n    sipush ${value}\n    istore_1\n    goto Join\n")
        math(EXPR i "${i} + 1")
    endforeach()
    string(APPEND text "        default : Other\n${cases}")
    string(APPEND text "Other:\n    iconst_m1\n    istore_1\nJoin:\n    iload_1\n    ireturn\n.end method\n")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT OUT)
    message(FATAL_ERROR "gen_switch_strides.cmake: OUT not given")
endif()
set(source "; Lookup switches over evenly spaced keys, each case storing its own int constant into one local\n")
string(APPEND source "; and every key outside the cases storing -1 (javac would make table switches of most of them).\n")
string(APPEND source "; Key k stores 3k + 1. The spacing decides whether the switch is dense enough for a table of\n")
string(APPEND source "; constants: one successor entry per five key values at least, and a range below 1000.\n")
string(APPEND source ".class public vj/SwitchStrides\n.super java/lang/Object\n\n")
stride_method(every4 4 396 "keys 0, 4, ..., 396: 100 cases, range 397, (100 + 1) * 100 / 397 = 25 entries per 100 values" m)
string(APPEND source "${m}\n")
stride_method(every10 10 990 "keys 0, 10, ..., 990: 100 cases, range 991, (100 + 1) * 100 / 991 = 10: too sparse" m)
string(APPEND source "${m}\n")
stride_method(every2to998 2 998 "keys 0, 2, ..., 998: 500 cases, range 999" m)
string(APPEND source "${m}\n")
stride_method(every2to1000 2 1000 "keys 0, 2, ..., 1000: 501 cases, range 1001: too wide" m)
string(APPEND source "${m}")
file(WRITE ${OUT} "${source}")
