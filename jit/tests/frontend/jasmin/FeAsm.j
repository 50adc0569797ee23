.class public fe/FeAsm
.super java/lang/Object

; a try range that runs to the end of the code; the handler lies inside it and is reached only
; by an exception
.method public static toEnd(I)I
  .limit stack 2
  .limit locals 1
L0:
  iload_0
  ifeq Zero
  iload_0
  ireturn
Zero:
  iconst_1
  ireturn
H:
  pop
  iconst_0
  ireturn
LEnd:
.catch java/lang/Exception from L0 to LEnd using H
.end method

; finally through a subroutine, called on the normal path and from the catch-all handler
.method public static fin(I)I
  .limit stack 2
  .limit locals 3
L0:
  iload_0
  iconst_2
  idiv
  istore_0
L1:
  jsr Fin
  iload_0
  ireturn
Any:
  astore_2
  jsr Fin
  aload_2
  athrow
Fin:
  astore_1
  iinc 0 1
  ret 1
.catch all from L0 to L1 using Any
.end method

; dead code between two blocks, and a handler whose range covers only dead code
.method public static dead(I)I
  .limit stack 2
  .limit locals 1
  iload_0
  goto Live
D0:
  iconst_1
  pop
D1:
Live:
  iload_0
  ireturn
H:
  pop
  iconst_3
  ireturn
.catch java/lang/Exception from D0 to D1 using H
.end method

; the handler's first block is also the target of a jump of the body
.method public static sharedHandler(I)I
  .limit stack 2
  .limit locals 1
L0:
  aconst_null
  iload_0
  ifeq H
  pop
  iload_0
  iconst_2
  idiv
  ireturn
L1:
H:
  pop
  iconst_0
  ireturn
.catch java/lang/ArithmeticException from L0 to L1 using H
.end method

; a subroutine that never returns
.method public static noret(I)I
  .limit stack 2
  .limit locals 2
  iload_0
  ifeq Out
  jsr Sub
Out:
  iload_0
  ireturn
Sub:
  astore_1
  new java/lang/RuntimeException
  dup
  invokespecial java/lang/RuntimeException/<init>()V
  athrow
.end method

; two identical entries and one around them
.method public static dup(I)I
  .limit stack 2
  .limit locals 1
L0:
  iload_0
  iconst_2
  idiv
  ireturn
L1:
H:
  pop
  iconst_0
  ireturn
L2:
H2:
  pop
  iconst_5
  ireturn
.catch java/lang/ArithmeticException from L0 to L1 using H
.catch java/lang/ArithmeticException from L0 to L1 using H
.catch java/lang/Exception from L0 to L2 using H2
.end method

; a try inside a handler, its entry listed before the entry of the handler that holds it
.method public static nestOrder(I)I
  .limit stack 3
  .limit locals 1
L0:
  bipush 10
  iload_0
  idiv
  istore_0
L1:
  iload_0
  ireturn
H1:
  pop
L2:
  bipush 10
  iload_0
  iconst_1
  isub
  idiv
  istore_0
L3:
  iload_0
  ireturn
H2:
  pop
  iconst_3
  ireturn
.catch java/lang/ArithmeticException from L2 to L3 using H2
.catch java/lang/ArithmeticException from L0 to L1 using H1
.end method

; a finally subroutine called only from the handler of a range over dead code
.method public static deadFin(I)I
  .limit stack 2
  .limit locals 3
  iload_0
  goto Live
D0:
  iconst_1
  pop
D1:
Live:
  iload_0
  ireturn
H:
  astore_2
  jsr Fin
  aload_2
  athrow
Fin:
  astore_1
  ret 1
.catch all from D0 to D1 using H
.end method

; five blocks in a row, then four handler blocks; the tests lay their own exception tables over
; the blocks
.method public static regions(I)I
  .limit stack 2
  .limit locals 1
B1:
  iload_0
  ifeq B2
B2:
  iload_0
  ifeq B3
B3:
  iload_0
  ifeq B4
B4:
  iload_0
  ifeq B5
B5:
  iload_0
  ireturn
H6:
  pop
  iconst_1
  ireturn
H7:
  pop
  iconst_2
  ireturn
H8:
  pop
  iconst_3
  ireturn
H9:
  pop
  iconst_4
  ireturn
.catch java/lang/Exception from B1 to B2 using H6
.catch java/lang/Exception from B2 to B3 using H7
.catch java/lang/Exception from B3 to B4 using H8
.catch java/lang/Exception from B4 to B5 using H9
.end method

; Stores into local 0 of instance methods, in each form, and methods that leave it alone.
.method public selfNull()I
  .limit stack 1
  .limit locals 1
  aconst_null
  astore_0
  iconst_0
  ireturn
.end method

.method public selfIndexed(Ljava/lang/Object;)I
  .limit stack 1
  .limit locals 2
  aload_1
  astore 0
  iconst_0
  ireturn
.end method

; the test widens the store in place: astore_0 and three nops become wide astore 0
.method public selfWide()I
  .limit stack 1
  .limit locals 1
  aconst_null
  astore_0
  nop
  nop
  nop
  iconst_0
  ireturn
.end method

; local 0 reused for an int, then incremented
.method public selfInt()I
  .limit stack 1
  .limit locals 1
  iconst_2
  istore_0
  iinc 0 3
  iload_0
  ireturn
.end method

; local 0 and 1 reused for a long
.method public selfLong(I)J
  .limit stack 2
  .limit locals 2
  lconst_1
  lstore_0
  lload_0
  lreturn
.end method

.method public selfRead(Ljava/lang/Object;)Ljava/lang/Object;
  .limit stack 1
  .limit locals 2
  aload_1
  astore_1
  aload_0
  areturn
.end method

.method public static staticStore(Ljava/lang/Object;)Ljava/lang/Object;
  .limit stack 1
  .limit locals 1
  aconst_null
  astore_0
  aload_0
  areturn
.end method
