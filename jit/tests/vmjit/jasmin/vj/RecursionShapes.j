; Recursions javac does not emit: a first block that counts its entries and jumps over the
; recursive call to the base case; a tail call with a value of its own left under the result;
; a synchronized method that calls itself on another object after it has overwritten local 0.
.class public vj/RecursionShapes
.super java/lang/Object

.field public static entries I

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; n * gotoFirst(n - 1), 1 from n <= 1; every entry counted once.
.method public static gotoFirst(I)I
    .limit stack 4
    .limit locals 1
    getstatic vj/RecursionShapes/entries I
    iconst_1
    iadd
    putstatic vj/RecursionShapes/entries I
    goto Test
Recurse:
    iload_0
    iload_0
    iconst_1
    isub
    invokestatic vj/RecursionShapes/gotoFirst(I)I
    imul
    ireturn
Test:
    iload_0
    iconst_1
    if_icmpgt Recurse
    iconst_1
    ireturn
.end method

; n + 3 for n >= 0: every level leaves 9 under the result it returns.
.method public static leftover(I)I
    .limit stack 4
    .limit locals 1
    iload_0
    ifle Base
    bipush 9
    iload_0
    iconst_1
    isub
    invokestatic vj/RecursionShapes/leftover(I)I
    iconst_1
    iadd
    ireturn
Base:
    iconst_3
    ireturn
.end method

; The same without the addition: a tail call over the value left on the stack.
.method public static leftoverTail(II)I
    .limit stack 4
    .limit locals 2
    iload_0
    ifle Base
    bipush 9
    iload_0
    iconst_1
    isub
    iload_1
    iload_0
    iadd
    invokestatic vj/RecursionShapes/leftoverTail(II)I
    ireturn
Base:
    iload_1
    ireturn
.end method

; With n > 0: `other` becomes the receiver and the call's; 1 when the monitor of `other` is held
; at the bottom, 0 when it is not.
.method private synchronized swapLock(Lvj/RecursionShapes;I)I
    .limit stack 4
    .limit locals 3
    iload_2
    ifne Recurse
    aload_1
    invokestatic java/lang/Thread/holdsLock(Ljava/lang/Object;)Z
    ireturn
Recurse:
    aload_1
    astore_0
    aload_0
    aload_0
    iload_2
    iconst_1
    isub
    invokespecial vj/RecursionShapes/swapLock(Lvj/RecursionShapes;I)I
    ireturn
.end method

.method public static swapLocks(I)I
    .limit stack 4
    .limit locals 1
    new vj/RecursionShapes
    dup
    invokespecial vj/RecursionShapes/<init>()V
    new vj/RecursionShapes
    dup
    invokespecial vj/RecursionShapes/<init>()V
    iload_0
    invokespecial vj/RecursionShapes/swapLock(Lvj/RecursionShapes;I)I
    ireturn
.end method
