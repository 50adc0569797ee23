; Long locals that share frame slots: each result is stored one slot above or below a source
; that it is computed from, so a target's low word is a source's high word (or the reverse).
.class public vj/LongPairs
.super java/lang/Object

; 2 * (a + b): a + b into local 1 (over a and b), then doubled into local 0.
.method public static addOverlap(JJ)J
    .limit stack 4
    .limit locals 4
    lload_0
    lload_2
    ladd
    lstore_1
    lload_1
    lload_1
    ladd
    lstore_0
    lload_0
    lreturn
.end method

; (b - a) - 1: b - a into local 1, then minus 1 into local 2.
.method public static subOverlap(JJ)J
    .limit stack 4
    .limit locals 4
    lload_2
    lload_0
    lsub
    lstore_1
    lload_1
    lconst_1
    lsub
    lstore_2
    lload_2
    lreturn
.end method

; (a * b)^2: a * b into local 1, squared into local 0.
.method public static mulOverlap(JJ)J
    .limit stack 4
    .limit locals 4
    lload_0
    lload_2
    lmul
    lstore_1
    lload_1
    lload_1
    lmul
    lstore_0
    lload_0
    lreturn
.end method

; (a << n) >> 3: the shift into local 1 (over a and n), the arithmetic shift into local 0.
.method public static shlOverlap(JI)J
    .limit stack 3
    .limit locals 3
    lload_0
    iload_2
    lshl
    lstore_1
    lload_1
    iconst_3
    lshr
    lstore_0
    lload_0
    lreturn
.end method

; -(-a) + 5: -a into local 1, its negation plus 5 into local 0.
.method public static negOverlap(J)J
    .limit stack 4
    .limit locals 3
    lload_0
    lneg
    lstore_1
    lload_1
    lneg
    ldc2_w 5
    ladd
    lstore_0
    lload_0
    lreturn
.end method
