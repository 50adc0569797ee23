; Stack shuffles that move the words of a constant long (or double) one by one: a value copied
; under the constant (dup_x2), the constant copied over one or two values (dup2_x1, dup2_x2). The
; lowering moves each word between stack slots, and the first slot of a long holds its high word:
; copy propagation once put the constant's low word (or the address of its constant-table entry)
; where the high word was read. The same shuffles over an int widened to a long (i2l): copy
; propagation once put the int where the long's high word (its sign word) was read.
.class public final vj/LongWordShapes
.super java/lang/Object
.field public static cell J

; a reference copied under the constant 1 and dropped: 1
.method public static refUnderOne(Ljava/lang/Object;)J
    .limit stack 5
    .limit locals 1
    lconst_1
    aload_0
    dup_x2
    pop
    lreturn
.end method

; a long folded from two constants (0x7FFFFFFF80000000), an int copied under it and stored
.method public static intUnderFolded(J)J
    .limit stack 6
    .limit locals 3
    ldc2_w -2147483648L
    ldc2_w 9223372036854775807L
    land
    lload_0
    l2i
    dup_x2
    istore_2
    lreturn
.end method

; an int under a constant whose low word is negative as an int and whose high word is not
.method public static intUnderWide(I)J
    .limit stack 5
    .limit locals 1
    ldc2_w 1311768467463790320L
    iload_0
    dup_x2
    pop
    lreturn
.end method

; a float under a negative constant of the literal range (high word -1)
.method public static floatUnderMinusFive(F)J
    .limit stack 5
    .limit locals 1
    ldc2_w -5L
    fload_0
    dup_x2
    pop
    lreturn
.end method

; an int under 2^31 (low word 0x80000000, high word 0), the int added to the constant
.method public static intUnderTwoToThe31(I)J
    .limit stack 6
    .limit locals 3
    ldc2_w 2147483648L
    iload_0
    dup_x2
    pop
    lstore_1
    i2l
    lload_1
    ladd
    lreturn
.end method

; the high word of a constant read after an int went under it: (C >>> 32) + i
.method public static highWordAfterShuffle(I)J
    .limit stack 6
    .limit locals 1
    ldc2_w -81985529216486896L
    iload_0
    dup_x2
    pop
    bipush 32
    lushr
    l2i
    iadd
    i2l
    lreturn
.end method

; dup2_x1: the constant copied over an int, the original and the int dropped: C + i
.method public static constantOverInt(I)J
    .limit stack 6
    .limit locals 1
    iload_0
    ldc2_w 4294967296L
    dup2_x1
    pop2
    i2l
    ladd
    lreturn
.end method

; dup2_x2, a long over a long: C2 - C1 after the copy of C2 went under C1
.method public static constantOverConstant(J)J
    .limit stack 8
    .limit locals 2
    ldc2_w 1311768467463790320L
    ldc2_w -4294967297L
    dup2_x2
    pop2
    lsub
    lload_0
    ladd
    lreturn
.end method

; dup2_x2, a long over two ints: C + (a - b)
.method public static constantOverTwoInts(II)J
    .limit stack 8
    .limit locals 2
    iload_0
    iload_1
    ldc2_w -6148914691236517206L
    dup2_x2
    pop2
    isub
    i2l
    ladd
    lreturn
.end method

; dup2_x2, two ints over a constant: C + a + b, the constant kept in a local between
.method public static twoIntsOverConstant(II)J
    .limit stack 8
    .limit locals 4
    ldc2_w 6148914691236517205L
    iload_0
    iload_1
    dup2_x2
    pop2
    lstore_2
    iadd
    i2l
    lload_2
    ladd
    lreturn
.end method

; an int under the constant in a loop: n times C plus the counters
.method public static loopOfShuffles(I)J
    .limit stack 8
    .limit locals 4
    lconst_0
    lstore_1
    iconst_0
    istore_3
Head:
    iload_3
    iload_0
    if_icmpge Done
    ldc2_w 81985529216486895L
    iload_3
    dup_x2
    i2l
    lload_1
    ladd
    ladd
    lstore_1
    pop
    iinc 3 1
    goto Head
Done:
    lload_1
    lreturn
.end method

; an int under a double constant (its words move as one value): 2.5 + i
.method public static intUnderDouble(I)D
    .limit stack 6
    .limit locals 1
    ldc2_w 2.5
    iload_0
    dup_x2
    pop
    iload_0
    i2d
    dadd
    dreturn
.end method

; an int widened to a long, its copy moved under the int (dup_x2) and stored: 2 * (long) i
.method public static widenedUnderInt(I)J
    .limit stack 7
    .limit locals 1
    iload_0
    i2l
    dup2
    iload_0
    dup_x2
    pop
    putstatic vj/LongWordShapes/cell J
    pop
    getstatic vj/LongWordShapes/cell J
    ladd
    lreturn
.end method

; dup2_x1, a widened int copied over an int: (long) a - (long) b
.method public static widenedOverInt(II)J
    .limit stack 6
    .limit locals 2
    iload_1
    iload_0
    i2l
    dup2_x1
    pop2
    i2l
    lsub
    lreturn
.end method

; dup2_x2, a widened int over another: (long) b - (long) a
.method public static widenedOverWidened(II)J
    .limit stack 8
    .limit locals 2
    iload_0
    i2l
    iload_1
    i2l
    dup2_x2
    pop2
    lsub
    lreturn
.end method

; dup2_x2, two ints over a widened int: (long) a + (b - c)
.method public static twoIntsOverWidened(III)J
    .limit stack 8
    .limit locals 5
    iload_0
    i2l
    iload_1
    iload_2
    dup2_x2
    pop2
    lstore_3
    isub
    i2l
    lload_3
    ladd
    lreturn
.end method
