; Overrides name below vj.SuperLeaf: the super calls it inherits still run vj.SuperMid's methods.
.class public vj/SuperTip
.super vj/SuperLeaf

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial vj/SuperLeaf/<init>()V
    return
.end method

.method public name()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    ldc "tip"
    areturn
.end method
