; pop of the upper word of a long
.class public vs/PopHalfALong
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  lconst_1
  pop
  aconst_null
  areturn
.end method
