; A class with the method of TypeTestLoops' interface Op that does not implement it, handed out
; typed as Op (the verifier lets an interface type hold any object): calling it through the
; interface raises IncompatibleClassChangeError, and its type tests against Op and Add fail.
.class public vj/TypeTestStranger
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public apply(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    bipush 100
    imul
    ireturn
.end method

.method public static op()Lvj/TypeTestLoops$Op;
    .limit stack 2
    new vj/TypeTestStranger
    dup
    invokespecial vj/TypeTestStranger/<init>()V
    areturn
.end method
