; Switches whose targets are joins emitted before the dispatch (the method starts in the first
; of them): each target is also the fall-through of a block of its own that leaves other locals
; in registers, so the dispatch reaches every target with a register state of its own. table: a
; tableswitch over -2 … 3 in a loop that picks the next key from the running values; lookup: a
; lookupswitch over sparse keys (both extremes among them) picked from an array. Both answer a
; mix of their locals.
.class public vj/SwitchJoinsCode
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; locals: 0 key, 1 steps, 2 a, 3 b, 4 c, 5 count, 6 d
.method public static table(II)I
    .limit stack 3
    .limit locals 7
    iconst_1
    istore_2
    iconst_2
    istore_3
    iconst_3
    istore 4
    iconst_0
    istore 5
    iload_0
    istore 6
Pa:
    iload 4
    iload_3
    imul
    istore 4
A:
    iload_2
    iload 6
    iadd
    istore_2
    goto Next
Pb:
    iload_2
    iload 6
    ixor
    istore 6
B:
    iload_3
    iconst_3
    imul
    iload 4
    iadd
    istore_3
    goto Next
C:
    iload 6
    iload_3
    isub
    istore 6
    iload 4
    iconst_1
    iadd
    istore 4
    goto Next
Next:
    iinc 5 1
    iload 5
    iload_1
    if_icmpge Done
    iload_0
    bipush 7
    imul
    iload_2
    iadd
    iconst_3
    iadd
    bipush 7
    iand
    iconst_2
    isub
    istore_0
    iload 5
    iconst_3
    irem
    ifeq Pa
    iload 5
    iconst_3
    irem
    iconst_1
    if_icmpeq Pb
Dispatch:
    iload_0
    tableswitch -2
        A
        B
        C
        Next
        A
        D
        default : E
D:
    iload 6
    iload 4
    ixor
    istore 4
    goto Next
E:
    iload_2
    iconst_1
    ishl
    istore_2
    goto Next
Done:
    iload_2
    iload_3
    iadd
    iload 4
    ixor
    iload 6
    iadd
    ireturn
.end method

; locals: 0 keys (8 entries), 1 steps, 2 a, 3 b, 4 c, 5 count, 6 d, 7 key
.method public static lookup([II)I
    .limit stack 3
    .limit locals 8
    iconst_1
    istore_2
    iconst_2
    istore_3
    iconst_3
    istore 4
    iconst_0
    istore 5
    iconst_5
    istore 6
    aload_0
    iconst_0
    iaload
    istore 7
Pa:
    iload 4
    iload_3
    iadd
    istore 4
A:
    iload_2
    iload 6
    iadd
    istore_2
    goto Next
Pb:
    iload_2
    iload 6
    ixor
    istore 6
B:
    iload_3
    iconst_5
    imul
    iload 4
    iadd
    istore_3
    goto Next
C:
    iload 6
    iload 7
    isub
    istore 6
    goto Next
Next:
    iinc 5 1
    iload 5
    iload_1
    if_icmpge Done
    aload_0
    iload 5
    iload_2
    iadd
    bipush 7
    iand
    iaload
    istore 7
    iload 5
    iconst_3
    irem
    ifeq Pa
    iload 5
    iconst_3
    irem
    iconst_1
    if_icmpeq Pb
Dispatch:
    iload 7
    lookupswitch
        -2147483648 : A
        -1000 : B
        -1 : C
        0 : Next
        7 : A
        1000 : D
        2147483647 : B
        default : E
D:
    iload 6
    iload 4
    ixor
    istore 4
    goto Next
E:
    iload_2
    iconst_3
    iadd
    istore_2
    goto Next
Done:
    iload_2
    iload_3
    iadd
    iload 4
    ixor
    iload 6
    iadd
    ireturn
.end method
