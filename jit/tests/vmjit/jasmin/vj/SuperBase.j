; The top of a chain of classes whose lowest member makes invokespecial calls naming this class's
; methods (vj.SuperLeaf); vj.SuperMid overrides all of them but plain.
.class public vj/SuperBase
.super java/lang/Object
.field public a I

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public name()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    ldc "base"
    areturn
.end method

.method public value(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    iconst_1
    iadd
    ireturn
.end method

.method public get()I
    .limit stack 1
    .limit locals 1
    iconst_1
    ireturn
.end method

.method public field()I
    .limit stack 1
    .limit locals 1
    aload_0
    getfield vj/SuperBase/a I
    ireturn
.end method

.method public plain()I
    .limit stack 1
    .limit locals 1
    iconst_5
    ireturn
.end method
