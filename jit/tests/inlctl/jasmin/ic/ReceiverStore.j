; A method that stores another object into local 0 (javac never writes the receiver's slot) and
; then calls a method of Object on it: local 0 no longer holds the receiver.
.class public ic/ReceiverStore
.super java/lang/Object

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public storedHash(Ljava/lang/Object;)I
    .limit stack 1
    .limit locals 2
    aload_1
    astore_0
    aload_0
    invokevirtual java/lang/Object/hashCode()I
    ireturn
.end method
