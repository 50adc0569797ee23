.class public st/StAsm
.super java/lang/Object

; dup_x1 of a float over an int, then swap of an int and a float
.method public static dupX1FloatOverInt(IF)F
  .limit stack 3
  .limit locals 2
  iload_0
  fload_1
  dup_x1
  swap
  i2f
  fadd
  fadd
  freturn
.end method

; dup_x2 of a reference over a long, dup2_x1 of a long over a reference, pop2 of a long
.method public static dupX2RefOverLong(Ljava/lang/Object;J)J
  .limit stack 5
  .limit locals 3
  lload_1
  aload_0
  dup_x2
  pop
  dup2_x1
  pop2
  pop
  lreturn
.end method

; dup2_x2 of a long over a double and of a double over a long
.method public static dup2X2LongOverDouble(DIJ)D
  .limit stack 8
  .limit locals 5
  dload_0
  lload_3
  dup2_x2
  l2d
  dadd
  dup2_x2
  pop2
  pop2
  dreturn
.end method

; dup2_x2 of two ints over two ints
.method public static dup2X2Ints(IIII)I
  .limit stack 6
  .limit locals 4
  iload_0
  iload_1
  iload_2
  iload_3
  dup2_x2
  iadd
  iadd
  iadd
  iadd
  iadd
  ireturn
.end method

; dup2_x2 of a long over two ints
.method public static dup2X2LongOverInts(IIJ)J
  .limit stack 6
  .limit locals 4
  iload_0
  iload_1
  lload_2
  dup2_x2
  pop2
  iadd
  i2l
  ladd
  lreturn
.end method

; dup2_x2 of a float and an int over a long
.method public static dup2X2PairOverLong(JFI)I
  .limit stack 7
  .limit locals 4
  lload_0
  fload_2
  iload_3
  dup2_x2
  i2f
  fadd
  f2l
  ladd
  l2i
  iadd
  i2f
  fadd
  f2i
  ireturn
.end method

; dup2 of a reference and a float, swap of a float and a reference, pop2 of two references
.method public static dup2RefFloat(Ljava/lang/Object;F)F
  .limit stack 4
  .limit locals 2
  aload_0
  fload_1
  dup2
  pop
  swap
  pop
  pop2
  fload_1
  freturn
.end method

; dup2 and pop2 of a double
.method public static pop2Double(D)D
  .limit stack 4
  .limit locals 2
  dload_0
  dup2
  pop2
  dreturn
.end method
