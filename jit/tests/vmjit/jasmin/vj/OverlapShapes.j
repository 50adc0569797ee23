; Exception-table entries whose ranges overlap without one holding the other (javac never writes
; them; other compilers and generators may), and an inner range listed after the entry around it.
; The machine searches the table in order: the first entry whose range holds the throwing
; instruction and whose type matches takes the exception. Compiled code once gave each block the
; first entry that covers it and that entry's enclosing entries only, so an exception the first
; entry does not take left the method past a later entry that covered the instruction.
.class public final vj/OverlapShapes
.super java/lang/Object
.field public f I

.method public <init>(I)V
    .limit stack 2
    .limit locals 2
    aload_0
    invokespecial java/lang/Object/<init>()V
    aload_0
    iload_1
    putfield vj/OverlapShapes/f I
    return
.end method

; ArithmeticException over [Read, After), Throwable over [Start, Div): the field read (a null o
; throws NullPointerException) lies in both, the division (d = 0 throws ArithmeticException) in
; the first only, the increment before them in the second only
.method public static staircase(Lvj/OverlapShapes;I)I
    .limit stack 2
    .limit locals 3
    iconst_0
    istore_2
Start:
    iload_1
    iconst_1
    iadd
    istore_2
Read:
    aload_0
    getfield vj/OverlapShapes/f I
    istore_2
Div:
    bipush 60
    iload_1
    idiv
    iload_2
    iadd
    istore_2
After:
    iload_2
    ireturn
Arith:
    pop
    iload_2
    bipush 100
    iadd
    ireturn
Any:
    pop
    iload_2
    sipush 200
    iadd
    ireturn
.catch java/lang/ArithmeticException from Read to After using Arith
.catch java/lang/Throwable from Start to Div using Any
.end method

; both exceptions in the overlap: a division by d, then the field read; ArithmeticException is
; listed first, so it takes its own, and NullPointerException goes to the second entry
.method public static bothInOverlap(Lvj/OverlapShapes;I)I
    .limit stack 3
    .limit locals 3
    iconst_1
    istore_2
Start:
    iinc 2 1
Overlap:
    bipush 90
    iload_1
    idiv
    aload_0
    getfield vj/OverlapShapes/f I
    iadd
    istore_2
End1:
    iinc 2 3
End2:
    iload_2
    ireturn
Arith:
    pop
    iload_2
    bipush 100
    iadd
    ireturn
Npe:
    pop
    iload_2
    sipush 300
    iadd
    ireturn
.catch java/lang/ArithmeticException from Overlap to End2 using Arith
.catch java/lang/NullPointerException from Start to End1 using Npe
.end method

; the entry around listed first: ArithmeticException over [Start, End), NullPointerException over
; [Read, Div) inside it; a null o reaches the inner entry's handler through the outer entry,
; which does not take it
.method public static outerFirst(Lvj/OverlapShapes;I)I
    .limit stack 2
    .limit locals 3
    iconst_0
    istore_2
Start:
    iload_1
    istore_2
Read:
    aload_0
    getfield vj/OverlapShapes/f I
    istore_2
Div:
    bipush 70
    iload_1
    idiv
    iload_2
    iadd
    istore_2
End:
    iload_2
    ireturn
Arith:
    pop
    iload_2
    bipush 100
    iadd
    ireturn
Npe:
    pop
    iload_2
    sipush 400
    iadd
    ireturn
.catch java/lang/ArithmeticException from Start to End using Arith
.catch java/lang/NullPointerException from Read to Div using Npe
.end method

; the staircase in a loop over an array: each element read in the overlap, its division in the
; first entry's range only; the handlers count what they took and the loop goes on
.method public static loopStaircase([Lvj/OverlapShapes;I)I
    .limit stack 3
    .limit locals 5
    iconst_0
    istore_2
    iconst_0
    istore_3
Head:
    iload_3
    aload_0
    arraylength
    if_icmpge Done
Start:
    iload_2
    iconst_1
    iadd
    istore_2
Read:
    aload_0
    iload_3
    aaload
    getfield vj/OverlapShapes/f I
    istore 4
Div:
    iload 4
    iload_1
    idiv
    iload_2
    iadd
    istore_2
Next:
    iinc 3 1
    goto Head
Arith:
    pop
    iinc 2 1000
    goto Next
Any:
    pop
    iinc 2 10000
    goto Next
Done:
    iload_2
    ireturn
.catch java/lang/ArithmeticException from Read to Next using Arith
.catch java/lang/Throwable from Start to Div using Any
.end method

; a small callee of the same kind (callers may take it in line): the field read in both ranges,
; the division in the first only, the second entry's range the head of the first's
.method public static quotient(Lvj/OverlapShapes;I)I
    .limit stack 2
    .limit locals 2
Start:
    iload_1
    aload_0
    getfield vj/OverlapShapes/f I
Div:
    idiv
End:
    ireturn
Arith:
    pop
    bipush 100
    ireturn
Any:
    pop
    sipush 200
    ireturn
.catch java/lang/ArithmeticException from Start to End using Arith
.catch java/lang/Throwable from Start to Div using Any
.end method

; a caller of it in the same class
.method public static viaQuotient(Lvj/OverlapShapes;I)I
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    invokestatic vj/OverlapShapes/quotient(Lvj/OverlapShapes;I)I
    iconst_1
    iadd
    ireturn
.end method
