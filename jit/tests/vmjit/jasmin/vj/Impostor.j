; Hands out an object of a class that implements none of VCalls' interfaces, typed as one of
; them (the verifier lets an interface type hold any object): calling it through the interface
; raises IncompatibleClassChangeError.
.class public vj/Impostor
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public static op()Lvj/VCalls$Op;
    .limit stack 2
    new java/lang/Object
    dup
    invokespecial java/lang/Object/<init>()V
    areturn
.end method
