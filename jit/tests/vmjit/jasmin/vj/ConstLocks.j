; Monitors whose object is a constant on the operand stack (javac always stores it in a
; local first): entering null raises NullPointerException, caught in the same method.
.class public vj/ConstLocks
.super java/lang/Object

; k when the monitor of null could be entered (never), -k after its NullPointerException.
.method public static lockNull(I)I
    .limit stack 2
    .limit locals 1
    .catch java/lang/NullPointerException from Enter to Exit using Caught
Enter:
    aconst_null
    monitorenter
    aconst_null
    monitorexit
Exit:
    iload_0
    ireturn
Caught:
    pop
    iload_0
    ineg
    ireturn
.end method
