; The grandparent of ir/SupLeaf: its store stores an int field.
.class public ir/SupBase
.super java/lang/Object
.field public i I
.field public l J

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public store()V
    .limit stack 2
    .limit locals 1
    aload_0
    iconst_1
    putfield ir/SupBase/i I
    return
.end method
