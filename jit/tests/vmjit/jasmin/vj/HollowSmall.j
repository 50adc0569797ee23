; An implementor of ForeignReceivers.Small without the interface's method: calling it through the
; interface raises AbstractMethodError.
.class public vj/HollowSmall
.super java/lang/Object
.implements vj/ForeignReceivers$Small

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method
