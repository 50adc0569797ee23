; A NOT shape (x == 0 ? 1 : 0 by ifeq) whose merge block has a third predecessor: values of 100 or
; more jump to it straight with 7, so the NOT cannot take the merge block into its own.
.class public vj/IdiomShapes
.super java/lang/Object

.method public static notShared(I)I
    .limit stack 2
    .limit locals 1
    iload_0
    bipush 100
    if_icmpge Big
    iload_0
    ifeq One
    iconst_0
    goto Merge
One:
    iconst_1
Merge:
    ireturn
Big:
    bipush 7
    goto Merge
.end method
