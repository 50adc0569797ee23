# Writes the Jasmin source of vj.WideLocals to OUT: pairs of a loop method run<L>_<C>(n), with L
# locals, and the method callee<L>_<C>(x) it calls twice an iteration, with C locals, their counts
# at both ends of the signed and the unsigned 16-bit range. Each keeps its values in the locals
# next to its top, read and written by wide loads, stores and increments of every type. main
# prints run(10) to run(14) of each pair, without a loop of its own: run in a process of its own,
# it stays interpreted, and each loop method is compiled at a call or at a jump back of its loop.
# Run as: cmake -DOUT=<file> -P gen_wide_locals.cmake

# callee(x) = 3x + 1, kept in the callee's last local on the way.
function(callee_method name locals out)
    math(EXPR top "${locals} - 1")
    set(text ".method public static ${name}(I)I\n    .limit stack 2\n    .limit locals ${locals}\n")
    string(APPEND text "    iload_0\n    iconst_3\n    imul\n    iconst_1\n    iadd\n")
    string(APPEND text "    istore ${top}\n    iload ${top}\n    ireturn\n.end method\n")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# run(n): s = 0, t = 0L, a = new int[1], d = 0.0; for (i = 0; i < n; i++) { s += callee(i) +
# callee(s & 7); t += s; a[0] += i; d += s / 4.0 } and the result t + s + a[0] + (long) d. From
# the top down: s, t (two words), i, a, d (two words). With a STACK of its own (the operand stack
# it declares; 6 otherwise) it also adds the static field z (always 0) to s an iteration, and
# boxes and unboxes the sum.
function(caller_method name locals callee out)
    set(stack 6)
    if(ARGN)
        set(stack ${ARGN})
    endif()
    math(EXPR s "${locals} - 1")
    math(EXPR t "${locals} - 3")
    math(EXPR i "${locals} - 4")
    math(EXPR a "${locals} - 5")
    math(EXPR d "${locals} - 7")
    set(call "invokestatic vj/WideLocals/${callee}(I)I")
    set(text ".method public static ${name}(I)J\n    .limit stack ${stack}\n    .limit locals ${locals}\n")
    string(APPEND text "    iconst_0\n    istore ${s}\n    lconst_0\n    lstore ${t}\n    iconst_0\n    istore ${i}\n")
    string(APPEND text "    iconst_1\n    newarray int\n    astore ${a}\n    dconst_0\n    dstore ${d}\n")
    string(APPEND text "Loop:\n    iload ${i}\n    iload_0\n    if_icmpge Done\n")
    string(APPEND text "    iload ${i}\n    ${call}\n    iload ${s}\n    bipush 7\n    iand\n    ${call}\n")
    string(APPEND text "    iadd\n    iload ${s}\n    iadd\n    istore ${s}\n")
    if(ARGN)
        string(APPEND text "    getstatic vj/WideLocals/z I\n    iload ${s}\n    iadd\n")
        string(APPEND text "    invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;\n")
        string(APPEND text "    invokevirtual java/lang/Integer/intValue()I\n    istore ${s}\n")
    endif()
    string(APPEND text "    lload ${t}\n    iload ${s}\n    i2l\n    ladd\n    lstore ${t}\n")
    string(APPEND text "    aload ${a}\n    iconst_0\n    dup2\n    iaload\n    iload ${i}\n    iadd\n    iastore\n")
    string(APPEND text "    dload ${d}\n    iload ${s}\n    i2d\n    ldc2_w 4.0\n    ddiv\n    dadd\n    dstore ${d}\n")
    string(APPEND text "    iinc ${i} 1\n    goto Loop\nDone:\n")
    string(APPEND text "    lload ${t}\n    iload ${s}\n    i2l\n    ladd\n    aload ${a}\n    iconst_0\n    iaload\n    i2l\n")
    string(APPEND text "    ladd\n    dload ${d}\n    d2l\n    ladd\n    lreturn\n.end method\n")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT OUT)
    message(FATAL_ERROR "gen_wide_locals.cmake: OUT not given")
endif()
set(source "; Loop methods and their callees with local counts at both ends of the signed and the unsigned\n")
string(APPEND source "; 16-bit range, their values in wide locals next to the top (written by gen_wide_locals.cmake).\n")
string(APPEND source ".class public vj/WideLocals\n.super java/lang/Object\n.field public static z I\n\n")
# The caller's locals and the callee's: callees that fit below 32 768 locals above the caller's
# own, one that does not, callers and callees of 32 768 and more, and the counts near 65 535;
# then callers declaring an operand stack at both ends of the signed and the unsigned 16-bit range
# (a third number).
set(pairs "32700 60" "32760 2" "32767 2" "32768 2" "8 32768" "32767 32768" "32768 32768"
    "65520 2" "65525 2" "65530 2" "65535 2" "8 65535" "8 2 32767" "8 2 32768" "8 2 65535")
set(main ".method public static main([Ljava/lang/String;)V\n    .limit stack 6\n    .limit locals 1\n")
foreach(pair IN LISTS pairs)
    separate_arguments(pair)
    list(GET pair 0 caller_locals)
    list(GET pair 1 callee_locals)
    set(stack "")
    list(LENGTH pair n)
    if(n GREATER 2)
        list(GET pair 2 stack)
    endif()
    set(run run${caller_locals}_${callee_locals})
    set(callee callee${caller_locals}_${callee_locals})
    if(stack)
        string(APPEND run "_${stack}")
        string(APPEND callee "_${stack}")
    endif()
    callee_method(${callee} ${callee_locals} m)
    string(APPEND source "${m}\n")
    caller_method(${run} ${caller_locals} ${callee} m ${stack})
    string(APPEND source "${m}\n")
    set(out "getstatic java/lang/System/out Ljava/io/PrintStream;")
    set(print "invokevirtual java/io/PrintStream/print")
    string(APPEND main "    ${out}\n    ldc \"${run}:\"\n    ${print}(Ljava/lang/String;)V\n")
    foreach(n RANGE 10 14)
        string(APPEND main "    ${out}\n    ldc \" \"\n    ${print}(Ljava/lang/String;)V\n")
        string(APPEND main "    ${out}\n    bipush ${n}\n    invokestatic vj/WideLocals/${run}(I)J\n    ${print}(J)V\n")
    endforeach()
    string(APPEND main "    ${out}\n    invokevirtual java/io/PrintStream/println()V\n")
endforeach()
string(APPEND main "    return\n.end method\n")
string(APPEND source "${main}")
file(WRITE ${OUT} "${source}")
