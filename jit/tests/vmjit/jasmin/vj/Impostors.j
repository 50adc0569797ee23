; An object typed as ICalls' Shape whose class does not implement it (the verifier lets an
; interface type hold any object).
.class public vj/Impostors
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public static shape()Lvj/ICalls$Shape;
    .limit stack 2
    new java/lang/Object
    dup
    invokespecial java/lang/Object/<init>()V
    areturn
.end method
