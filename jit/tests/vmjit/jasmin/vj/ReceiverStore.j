; Instance methods that store null, another object or an int into local 0 (javac never writes the
; receiver's slot) and read a field through local 0 afterwards, in another block than the store:
; the read raises NullPointerException wherever local 0 holds null there.
.class public final vj/ReceiverStore
.super java/lang/Object
.field public x I

.method public <init>(I)V
    .limit stack 2
    .limit locals 2
    aload_0
    invokespecial java/lang/Object/<init>()V
    aload_0
    iload_1
    putfield vj/ReceiverStore/x I
    return
.end method

; null on one arm of a branch, the read at the join: x when k is even
.method public armNull(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    iconst_1
    iand
    ifeq Read
    aconst_null
    astore_0
Read:
    aload_0
    getfield vj/ReceiverStore/x I
    ireturn
.end method

; null, then a jump to the read: always NullPointerException
.method public jumpNull(I)I
    .limit stack 2
    .limit locals 2
    aconst_null
    astore_0
    goto Read
Read:
    aload_0
    getfield vj/ReceiverStore/x I
    iload_1
    iadd
    ireturn
.end method

; the read at the head of a loop (the method's first instruction) whose way back stores null:
; x + k when that reaches 20, else NullPointerException on the second round
.method public loopNull(I)I
    .limit stack 2
    .limit locals 2
Top:
    aload_0
    getfield vj/ReceiverStore/x I
    iload_1
    iadd
    istore_1
    iload_1
    bipush 20
    if_icmplt Again
    iload_1
    ireturn
Again:
    aconst_null
    astore_0
    goto Top
.end method

; another object (null or not) in local 0 when k is not 0: its x
.method public otherSelf(Lvj/ReceiverStore;I)I
    .limit stack 2
    .limit locals 3
    iload_2
    ifeq Read
    aload_1
    astore_0
Read:
    aload_0
    getfield vj/ReceiverStore/x I
    ireturn
.end method

; local 0 reused for an int, then for null: k + 1 when k is not -1, else NullPointerException
.method public intThenNull(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    istore_0
    iinc 0 1
    iload_0
    ifeq Null
    iload_0
    ireturn
Null:
    aconst_null
    astore_0
    aload_0
    getfield vj/ReceiverStore/x I
    ireturn
.end method

; a loop that nulls local 0 in its second round and reads x from its fifth round on:
; n(n-1)/2 for n up to 4, else NullPointerException (entered from the interpreter, the loop
; takes local 0 as the interpreter left it)
.method public loopReads(I)I
    .limit stack 3
    .limit locals 4
    iconst_0
    istore_2
    iconst_0
    istore_3
    goto Test
Body:
    iload_2
    iconst_1
    if_icmpne NoStore
    aconst_null
    astore_0
NoStore:
    iload_2
    iconst_4
    if_icmplt NoRead
    iload_3
    aload_0
    getfield vj/ReceiverStore/x I
    iadd
    istore_3
NoRead:
    iload_3
    iload_2
    iadd
    istore_3
    iinc 2 1
Test:
    iload_2
    iload_1
    if_icmplt Body
    iload_3
    ireturn
.end method

; null stored inside a try region whose handler reads x through local 0: the handler's read
; raises NullPointerException to the caller
.method public handlerNull(I)I
    .limit stack 2
    .limit locals 2
Try:
    aconst_null
    astore_0
    iconst_1
    iload_1
    idiv
    ireturn
EndTry:
Handler:
    pop
    aload_0
    getfield vj/ReceiverStore/x I
    ireturn
.catch java/lang/ArithmeticException from Try to EndTry using Handler
.end method

; a synchronized method that stores null into local 0: the monitor taken at entry is the one
; released at the return
.method public synchronized syncNull(I)I
    .limit stack 2
    .limit locals 2
    aconst_null
    astore_0
    iload_1
    iconst_3
    imul
    ireturn
.end method
