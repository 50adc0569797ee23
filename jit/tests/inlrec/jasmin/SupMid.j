; Overrides the store of ir/SupBase with one that stores a long field.
.class public ir/SupMid
.super ir/SupBase

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial ir/SupBase/<init>()V
    return
.end method

.method public store()V
    .limit stack 3
    .limit locals 1
    aload_0
    lconst_1
    putfield ir/SupBase/l J
    return
.end method
