; dup_x1 of an int under a long half
.class public vs/DupX1SplitsLong
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  lconst_0
  iconst_1
  dup_x1
  pop
  pop
  pop
  aconst_null
  areturn
.end method
