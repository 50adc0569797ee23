; A shape that leaves its abstract area method unimplemented: calling it raises
; AbstractMethodError.
.class public vj/HollowShape
.super vj/VCalls$Shape

.method public <init>()V
    aload_0
    invokespecial vj/VCalls$Shape/<init>()V
    return
.end method
