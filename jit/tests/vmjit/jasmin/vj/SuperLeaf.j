; invokespecial calls naming a method of the grandparent, vj.SuperBase, whose parent, vj.SuperMid,
; overrides it: with the super flag (set on every class here) the call runs the parent's
; method, the one the direct superclass has in the named method's slot.
.class public vj/SuperLeaf
.super vj/SuperMid
.field public c I

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperMid/<init>()V
    return
.end method

.method public name()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    ldc "leaf"
    areturn
.end method

.method public value(I)I
    .limit stack 2
    .limit locals 2
    iload_1
    bipush 10
    iadd
    ireturn
.end method

.method public get()I
    .limit stack 1
    .limit locals 1
    iconst_3
    ireturn
.end method

.method public field()I
    .limit stack 1
    .limit locals 1
    aload_0
    getfield vj/SuperLeaf/c I
    ireturn
.end method

.method public superName()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperBase/name()Ljava/lang/String;
    areturn
.end method

.method public superValue(I)I
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    invokespecial vj/SuperBase/value(I)I
    ireturn
.end method

.method public superGet()I
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperBase/get()I
    ireturn
.end method

.method public superField()I
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperBase/field()I
    ireturn
.end method

; not overridden by the parent: the grandparent's method

.method public superPlain()I
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperBase/plain()I
    ireturn
.end method

; naming the parent's own method

.method public midName()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperMid/name()Ljava/lang/String;
    areturn
.end method
