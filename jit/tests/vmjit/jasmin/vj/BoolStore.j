; Byte-element stores (bastore) of values other than 0 and 1, which javac never writes: a
; boolean[] keeps the value's low bit, a byte[] its low byte. Each method stores and reads back.
.class public final vj/BoolStore
.super java/lang/Object
.field public static flags [Z
.field public static bytes [B

; a[i] = v; a[i]: the load right behind the store, in the same block
.method public static zVar([ZII)I
    .limit stack 3
    .limit locals 3
    aload_0
    iload_1
    iload_2
    bastore
    aload_0
    iload_1
    baload
    ireturn
.end method

; the same on a byte[]: the low byte, sign-extended
.method public static bVar([BII)I
    .limit stack 3
    .limit locals 3
    aload_0
    iload_1
    iload_2
    bastore
    aload_0
    iload_1
    baload
    ireturn
.end method

; the constants 2, 3, -1, 256, 257, 1 into a[0..5]; the sum of a[k] * 10^k
.method public static zConsts([Z)I
    .limit stack 4
    .limit locals 1
    aload_0
    iconst_0
    iconst_2
    bastore
    aload_0
    iconst_1
    iconst_3
    bastore
    aload_0
    iconst_2
    iconst_m1
    bastore
    aload_0
    iconst_3
    sipush 256
    bastore
    aload_0
    iconst_4
    sipush 257
    bastore
    aload_0
    iconst_5
    iconst_1
    bastore
    aload_0
    iconst_0
    baload
    aload_0
    iconst_1
    baload
    bipush 10
    imul
    iadd
    aload_0
    iconst_2
    baload
    bipush 100
    imul
    iadd
    aload_0
    iconst_3
    baload
    sipush 1000
    imul
    iadd
    aload_0
    iconst_4
    baload
    sipush 10000
    imul
    iadd
    aload_0
    iconst_5
    baload
    ldc 100000
    imul
    iadd
    ireturn
.end method

; the same constants into a byte[]
.method public static bConsts([B)I
    .limit stack 4
    .limit locals 1
    aload_0
    iconst_0
    iconst_2
    bastore
    aload_0
    iconst_1
    iconst_3
    bastore
    aload_0
    iconst_2
    iconst_m1
    bastore
    aload_0
    iconst_3
    sipush 256
    bastore
    aload_0
    iconst_4
    sipush 257
    bastore
    aload_0
    iconst_5
    iconst_1
    bastore
    aload_0
    iconst_0
    baload
    aload_0
    iconst_1
    baload
    bipush 10
    imul
    iadd
    aload_0
    iconst_2
    baload
    bipush 100
    imul
    iadd
    aload_0
    iconst_3
    baload
    sipush 1000
    imul
    iadd
    aload_0
    iconst_4
    baload
    sipush 10000
    imul
    iadd
    aload_0
    iconst_5
    baload
    ldc 100000
    imul
    iadd
    ireturn
.end method

; through the static fields: flags[i] = v and bytes[i] = v, read back as flags[i] * 1000 + bytes[i]
.method public static fields(II)I
    .limit stack 4
    .limit locals 2
    getstatic vj/BoolStore/flags [Z
    iload_0
    iload_1
    bastore
    getstatic vj/BoolStore/bytes [B
    iload_0
    iload_1
    bastore
    getstatic vj/BoolStore/flags [Z
    iload_0
    baload
    sipush 1000
    imul
    getstatic vj/BoolStore/bytes [B
    iload_0
    baload
    iadd
    ireturn
.end method

; a boolean[] of the method's own that never leaves it: z[1] = v; z[1] + 10 * z[0]
.method public static zLocal(I)I
    .limit stack 4
    .limit locals 2
    iconst_2
    newarray boolean
    astore_1
    aload_1
    iconst_1
    iload_0
    bastore
    aload_1
    iconst_0
    iload_0
    iconst_1
    iadd
    bastore
    aload_1
    iconst_1
    baload
    aload_1
    iconst_0
    baload
    bipush 10
    imul
    iadd
    ireturn
.end method

; an Object cast to boolean[] before the store: ((boolean[]) o)[i] = v; read back
.method public static zObject(Ljava/lang/Object;II)I
    .limit stack 3
    .limit locals 3
    aload_0
    checkcast [Z
    iload_1
    iload_2
    bastore
    aload_0
    checkcast [Z
    iload_1
    baload
    ireturn
.end method

; a[i] = a[i] + v: the element read, changed and written back
.method public static zAdd([ZII)I
    .limit stack 4
    .limit locals 3
    aload_0
    iload_1
    aload_0
    iload_1
    baload
    iload_2
    iadd
    bastore
    aload_0
    iload_1
    baload
    ireturn
.end method

; a loop: a[i] = i * v for every i, then the sum of a[i] * (i + 1)
.method public static zLoop([ZI)I
    .limit stack 4
    .limit locals 4
    iconst_0
    istore_2
Fill:
    iload_2
    aload_0
    arraylength
    if_icmpge Sum
    aload_0
    iload_2
    iload_2
    iload_1
    imul
    bastore
    iinc 2 1
    goto Fill
Sum:
    iconst_0
    istore_3
    iconst_0
    istore_2
Next:
    iload_2
    aload_0
    arraylength
    if_icmpge Done
    iload_3
    aload_0
    iload_2
    baload
    iload_2
    iconst_1
    iadd
    imul
    iadd
    istore_3
    iinc 2 1
    goto Next
Done:
    iload_3
    ireturn
.end method

; the same loop on a byte[]
.method public static bLoop([BI)I
    .limit stack 4
    .limit locals 4
    iconst_0
    istore_2
Fill:
    iload_2
    aload_0
    arraylength
    if_icmpge Sum
    aload_0
    iload_2
    iload_2
    iload_1
    imul
    bastore
    iinc 2 1
    goto Fill
Sum:
    iconst_0
    istore_3
    iconst_0
    istore_2
Next:
    iload_2
    aload_0
    arraylength
    if_icmpge Done
    iload_3
    aload_0
    iload_2
    baload
    iload_2
    iconst_1
    iadd
    imul
    iadd
    istore_3
    iinc 2 1
    goto Next
Done:
    iload_3
    ireturn
.end method

; the array and the index on the stack across a branch that picks the value (odd v: v, even v:
; v + 2)
.method public static zJoin([ZII)I
    .limit stack 4
    .limit locals 3
    aload_0
    iload_1
    iload_2
    iconst_1
    iand
    ifeq Even
    iload_2
    goto Store
Even:
    iload_2
    iconst_2
    iadd
Store:
    bastore
    aload_0
    iload_1
    baload
    ireturn
.end method
