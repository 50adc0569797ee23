; A block-level monitor between two guarded calls, entered and exited in one block without a
; handler (a shape javac does not emit: its synchronized block's try region starts right after
; the enter, which so ends the block). The join code after the first call holds both monitor
; codes and the second call's receiver load.
.class public vj/SyncJoin
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; counter += cs[0].weight() under lock's monitor; returns cs[1].scale() + counter
.method public static block([Lvj/DevirtSync$Cell;Ljava/lang/Object;)I
    .limit stack 3
    .limit locals 3
    aload_0
    iconst_0
    aaload
    invokevirtual vj/DevirtSync$Cell/weight()I
    istore_2
    aload_1
    monitorenter
    getstatic vj/DevirtSync/counter I
    iload_2
    iadd
    putstatic vj/DevirtSync/counter I
    aload_1
    monitorexit
    aload_0
    iconst_1
    aaload
    invokevirtual vj/DevirtSync$Cell/scale()I
    getstatic vj/DevirtSync/counter I
    iadd
    ireturn
.end method
