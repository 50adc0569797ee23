; A super call naming the grandparent's store: it runs the parent's (ir/SupMid), which stores the
; long field.
.class public ir/SupLeaf
.super ir/SupMid

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial ir/SupMid/<init>()V
    return
.end method

.method public final superStore()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial ir/SupBase/store()V
    return
.end method
