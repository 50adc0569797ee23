; An implementor of VCalls.Op without the interface's method: calling it through the
; interface raises AbstractMethodError.
.class public vj/HollowOp
.super java/lang/Object
.implements vj/VCalls$Op

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method
