; Subroutines and try regions: a subroutine outside the region of its call (an exception in it
; is not the region's), one inside its region (an exception in it is), and a fault after the
; return point, back in the region.
.class public JsrTry
.super java/lang/Object

.method public static g(I)I
  .limit stack 4
  .limit locals 3
  iconst_0
  istore_1
TS:
  jsr Fin
  iload_1
  bipush 100
  iload_0
  idiv
  iadd
  istore_1
TE:
  iload_1
  ireturn
H:
  pop
  iload_1
  sipush 1000
  iadd
  ireturn
Fin:
  astore_2
  iload_1
  bipush 7
  iadd
  istore_1
  bipush 10
  iload_0
  iconst_5
  isub
  idiv
  pop
  ret 2
  .catch java/lang/ArithmeticException from TS to TE using H
.end method

.method public static h(I)I
  .limit stack 4
  .limit locals 3
  iconst_0
  istore_1
TS2:
  jsr Fin2
  iload_1
  ireturn
Fin2:
  astore_2
  iload_1
  bipush 3
  iadd
  istore_1
  bipush 50
  iload_0
  idiv
  pop
  ret 2
TE2:
H2:
  pop
  iload_1
  sipush 500
  iadd
  ireturn
  .catch java/lang/ArithmeticException from TS2 to TE2 using H2
.end method

.method public static main([Ljava/lang/String;)V
  .limit stack 4
  .limit locals 3
  iconst_0
  istore_1
  bipush -3
  istore_2
Loop:
  iload_1
  iload_2
  invokestatic JsrTry/h(I)I
  iadd
  istore_1
Call:
  iload_1
  iload_2
  invokestatic JsrTry/g(I)I
  iadd
  istore_1
CallEnd:
  goto Next
Caught:
  pop
  iload_1
  ldc 99999
  iadd
  istore_1
Next:
  iinc 2 1
  iload_2
  bipush 9
  if_icmplt Loop
  getstatic java/lang/System/out Ljava/io/PrintStream;
  iload_1
  invokevirtual java/io/PrintStream/println(I)V
  return
  .catch java/lang/ArithmeticException from Call to CallEnd using Caught
.end method
