.class public qd/QAsm
.super java/lang/Object

; a finally body reached by jsr from two paths, left by ret
.method public static sub(I)I
  .limit stack 2
  .limit locals 3
  iload_0
  ifeq Zero
  jsr Body
  iload_0
  ireturn
Zero:
  jsr Body
  iconst_0
  ireturn
Body:
  astore_1
  iinc 0 1
  ret 1
.end method

; wide loads, stores and increments of a local beyond 255
.method public static wide(I)I
  .limit stack 2
  .limit locals 300
  iload_0
  istore 290
  iinc 290 -300
  iload 290
  ldc_w 123456
  iadd
  ireturn
.end method

; ldc_w and ldc2_w constants of every kind
.method public static constants()D
  .limit stack 6
  .limit locals 0
  ldc_w 2.5
  f2d
  ldc2_w 1.25
  dadd
  ldc2_w 1234567890123
  l2d
  dadd
  ldc_w "text"
  pop
  dreturn
.end method

; stack shuffles javac does not emit around a call: swap, dup_x1, pop2 of two ints
.method public static shuffle(II)I
  .limit stack 4
  .limit locals 2
  iload_0
  iload_1
  swap
  dup_x1
  isub
  iadd
  iload_0
  iload_1
  pop2
  ireturn
.end method

; compares whose result is kept as a value rather than branched on
.method public static compareValues(JJFFDD)I
  .limit stack 8
  .limit locals 10
  lload_0
  lload_2
  lcmp
  fload 4
  fload 5
  fcmpl
  iadd
  dload 6
  dload 8
  dcmpg
  iadd
  ireturn
.end method

; a load and the store of its value in two blocks
.method public static split(I)I
  .limit stack 2
  .limit locals 2
  iload_0
  iload_0
  ifeq Next
  iinc 0 1
Next:
  istore_1
  iload_1
  ireturn
.end method

; references to a class that is not there
.method public static unresolved(I)I
  .limit stack 2
  .limit locals 1
  iload_0
  ifeq Skip
  getstatic qd/Nowhere/value I
  ireturn
Skip:
  iconst_0
  ireturn
.end method
