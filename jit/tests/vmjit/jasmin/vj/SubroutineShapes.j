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
