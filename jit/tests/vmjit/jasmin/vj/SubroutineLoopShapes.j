; Loops inside jsr/ret subroutines and around them (class version 45: javac no longer writes
; subroutines). An interpreted frame that jumps back in a loop may go on in compiled code; where
; the loop lies inside a subroutine, the frame holds the subroutine's return address.
.class public final vj/SubroutineLoopShapes
.super java/lang/Object

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; A loop inside a subroutine called from two sites: 6n (3 for n <= 0).
.method public static loopInSub(I)I
    .limit stack 4
    .limit locals 6
    iconst_0
    istore_1
    jsr Sub
    jsr Sub
    iload_1
    ireturn
Sub:
    astore 5
    iload_0
    istore_2
Loop:
    iinc 1 3
    iinc 2 -1
    iload_2
    ifgt Loop
    ret 5
.end method

; Nested subroutines: the outer one calls the inner one twice, whose loop runs n times (once for
; n <= 0): 2n + 100.
.method public static loopInInnerSub(I)I
    .limit stack 2
    .limit locals 7
    iconst_0
    istore_1
    jsr Outer
    iload_1
    ireturn
Outer:
    astore 5
    jsr Inner
    iinc 1 100
    jsr Inner
    ret 5
Inner:
    astore 6
    iload_0
    istore_2
Loop:
    iinc 1 1
    iinc 2 -1
    iload_2
    ifgt Loop
    ret 6
.end method

; The outer of two nested subroutines loops after the inner one returned, and is called twice:
; 2000 + n(n + 1) (2000 + 2n for n <= 0).
.method public static loopAfterInnerSub(I)I
    .limit stack 2
    .limit locals 7
    iconst_0
    istore_1
    jsr Outer
    jsr Outer
    iload_1
    ireturn
Outer:
    astore 5
    jsr Inner
    iload_0
    istore_2
Loop:
    iload_1
    iload_2
    iadd
    istore_1
    iinc 2 -1
    iload_2
    ifgt Loop
    ret 5
Inner:
    astore 6
    iinc 1 1000
    ret 6
.end method

; A handler inside a subroutine loops before the subroutine returns: 100 / d, or 5n when d is 0.
.method public static loopInHandlerInSub(II)I
    .limit stack 2
    .limit locals 6
    iconst_0
    istore_2
    jsr Sub
    iload_2
    ireturn
Sub:
    astore 5
Try:
    bipush 100
    iload_1
    idiv
    istore_2
    goto Done
TryEnd:
Handler:
    pop
    iload_0
    istore_3
Loop:
    iinc 2 5
    iinc 3 -1
    iload_3
    ifgt Loop
Done:
    ret 5
.catch java/lang/ArithmeticException from Try to TryEnd using Handler
.end method

; A subroutine's loop that throws (12 / (k - d) for k = n down to 1), caught by a handler of the
; main code that returns: the sum, plus 1000 when the division by zero came.
.method public static loopInSubCaught(II)I
    .limit stack 4
    .limit locals 6
    iconst_0
    istore_2
    jsr Sub
    iload_2
    ireturn
Sub:
    astore 5
    iload_0
    istore_3
Loop:
    iload_2
    bipush 12
    iload_3
    iload_1
    isub
    idiv
    iadd
    istore_2
    iinc 3 -1
    iload_3
    ifgt Loop
    ret 5
LoopEnd:
Handler:
    pop
    iload_2
    sipush 1000
    iadd
    ireturn
.catch java/lang/ArithmeticException from Loop to LoopEnd using Handler
.end method

; A subroutine that never returns: it leaves by a jump into a loop of the main code, its return
; address left in a local: 7n (7 for n <= 0).
.method public static subNeverReturns(I)I
    .limit stack 2
    .limit locals 6
    iconst_0
    istore_1
    iload_0
    istore_2
    jsr Sub
    iconst_m1
    ireturn
Sub:
    astore 5
    goto Loop
Loop:
    iinc 1 7
    iinc 2 -1
    iload_2
    ifgt Loop
    iload_1
    ireturn
.end method

; A loop of the main code that calls a subroutine every trip (the return address left in its local
; is the last call's): n(n + 1) / 2 (n for n <= 0).
.method public static loopCallsSub(I)I
    .limit stack 2
    .limit locals 6
    iconst_0
    istore_1
    iload_0
    istore_2
Loop:
    jsr Sub
    iinc 2 -1
    iload_2
    ifgt Loop
    iload_1
    ireturn
Sub:
    astore 5
    iload_1
    iload_2
    iadd
    istore_1
    ret 5
.end method

; A loop of the main code that calls a subroutine with a loop of m trips every trip: the sum of
; k * m for k = n down to 1 (a trip at least each).
.method public static loopCallsLoopingSub(II)I
    .limit stack 2
    .limit locals 6
    iconst_0
    istore_2
    iload_0
    istore_3
Outer:
    jsr Sub
    iinc 3 -1
    iload_3
    ifgt Outer
    iload_2
    ireturn
Sub:
    astore 5
    iload_1
    istore 4
Inner:
    iload_2
    iload_3
    iadd
    istore_2
    iinc 4 -1
    iload 4
    ifgt Inner
    ret 5
.end method
