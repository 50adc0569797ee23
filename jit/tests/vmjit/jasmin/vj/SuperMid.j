; Overrides the methods of vj.SuperBase but plain.
.class public vj/SuperMid
.super vj/SuperBase
.field public b I

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperBase/<init>()V
    return
.end method

.method public name()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    ldc "mid"
    areturn
.end method

.method public value(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    iconst_2
    imul
    ireturn
.end method

.method public get()I
    .limit stack 1
    .limit locals 1
    iconst_2
    ireturn
.end method

.method public field()I
    .limit stack 1
    .limit locals 1
    aload_0
    getfield vj/SuperMid/b I
    ireturn
.end method
