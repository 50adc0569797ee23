; valid: longs duplicated, moved under and over ints whole
.class public vs/OkLongShuffles
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  lconst_1
  dup2
  ladd
  iconst_3
  dup_x2
  pop
  l2i
  iadd
  i2l
  ldc2_w 10
  dup2_x2
  pop2
  lsub
  iconst_2
  dup_x2
  pop
  dup2_x1
  pop2
  i2l
  lmul
  ldc2_w 1000
  iconst_4
  i2l
  ladd
  ladd
  invokestatic java/lang/Long/valueOf(J)Ljava/lang/Long;
  areturn
.end method
