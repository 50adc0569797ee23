; swap over the two words of a long, then the int left returned as an object
.class public vs/SwapSplitsLong
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_5
  lconst_0
  swap
  pop
  pop
  areturn
.end method
