; Methods with jsr/ret subroutines (class version 45: javac no longer writes them).
.class public final vj/SubroutineShapes
.super java/lang/Object

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; A subroutine holding a try region whose handler flows back into the subroutine's body before
; its ret: 100 / d, or -1 when d is 0.
.method public static handlerInSub(I)I
    .limit stack 2
    .limit locals 3
    iconst_0
    istore_1
    jsr Sub
    iload_1
    ireturn
Sub:
    astore_2
Try:
    bipush 100
    iload_0
    idiv
    istore_1
    goto Done
TryEnd:
Handler:
    pop
    iconst_m1
    istore_1
Done:
    ret 2
.catch java/lang/ArithmeticException from Try to TryEnd using Handler
.end method

; The same with a long sum, an index into an int array that may leave the method, and the
; local of the return address holding a reference and a long before: the subroutine adds 1 for
; a < b to the sum, and its handler adds the length of the caught exception's class name.
.method public static longSub(III)J
    .limit stack 6
    .limit locals 12
    lconst_0
    lstore 4
    ldc "before"
    astore 8
    aload 8
    invokevirtual java/lang/String/length()I
    i2l
    lstore 8
    lload 8
    lload 4
    ladd
    lstore 4
    iconst_3
    newarray int
    iload_2
    iaload
    i2l
    lload 4
    ladd
    lstore 4
    jsr Sub
    jsr Sub
    lload 4
    lreturn
Sub:
    astore 8
Try:
    iload_0
    i2l
    iload_1
    i2l
    lcmp
    iconst_1
    iadd
    bipush 10
    iload_1
    idiv
    imul
    i2l
    lload 4
    ladd
    lstore 4
    goto Done
TryEnd:
Handler:
    invokevirtual java/lang/Object/getClass()Ljava/lang/Class;
    invokevirtual java/lang/Class/getName()Ljava/lang/String;
    invokevirtual java/lang/String/length()I
    i2l
    lload 4
    ladd
    lstore 4
Done:
    ret 8
.catch java/lang/RuntimeException from Try to TryEnd using Handler
.end method

; A counted loop storing into a float array under a handler, in a method that also calls an
; empty subroutine: the loop runs n times whether or not the stores fault.
.method public static floatLoop([FI)I
    .limit stack 4
    .limit locals 5
    jsr Empty
    iconst_0
    istore_2
    iconst_0
    istore_3
Loop:
    iload_2
    iload_1
    if_icmpge Exit
Try:
    aload_0
    iload_2
    iload_2
    i2f
    ldc 1.5
    fmul
    fastore
TryEnd:
    goto Next
Handler:
    pop
    iinc 3 1
Next:
    iinc 2 1
    goto Loop
Exit:
    iload_2
    bipush 10
    imul
    iload_3
    iadd
    ireturn
Empty:
    astore 4
    ret 4
.catch java/lang/ArrayIndexOutOfBoundsException from Try to TryEnd using Handler
.end method

; A subroutine called right after an interface call in the same block: the call's out-of-line
; code may be laid out after the jump to the subroutine, and the return still comes back to the
; code after the jsr. Answers the comparison plus 100 per call of the subroutine.
.method public static afterInterfaceCall(Ljava/lang/Comparable;Ljava/lang/Object;)I
    .limit stack 2
    .limit locals 4
    aload_0
    aload_1
    invokeinterface java/lang/Comparable/compareTo(Ljava/lang/Object;)I 2
    istore_2
    jsr Sub
    aload_1
    aload_0
    invokeinterface java/lang/Comparable/compareTo(Ljava/lang/Object;)I 2
    iload_2
    isub
    istore_2
    jsr Sub
    iload_2
    ireturn
Sub:
    astore_3
    iinc 2 100
    ret 3
.end method
