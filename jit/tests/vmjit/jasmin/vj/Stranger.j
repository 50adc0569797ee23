; A class with methods of the names and signatures of ForeignReceivers' interfaces that implements
; none of them, handed out typed as each (the verifier lets an interface type hold any object):
; calling it through the interface raises IncompatibleClassChangeError. Its method table is
; short, shorter than the slot of Bound's implementation.
.class public vj/Stranger
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public f(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    bipush 100
    imul
    ireturn
.end method

.method public g(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    bipush 100
    imul
    ireturn
.end method

.method public h(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    bipush 100
    imul
    ireturn
.end method

.method public static small()Lvj/ForeignReceivers$Small;
    .limit stack 2
    new vj/Stranger
    dup
    invokespecial vj/Stranger/<init>()V
    areturn
.end method

.method public static large()Lvj/ForeignReceivers$Large;
    .limit stack 2
    new vj/Stranger
    dup
    invokespecial vj/Stranger/<init>()V
    areturn
.end method

.method public static bound()Lvj/ForeignReceivers$Bound;
    .limit stack 2
    new vj/Stranger
    dup
    invokespecial vj/Stranger/<init>()V
    areturn
.end method
