; the same in a method that also calls a subroutine
.class public vs/SwapSplitsLongBesideSubroutine
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  jsr S
  iconst_5
  lconst_0
  swap
  pop
  pop
  areturn
S:
  astore_2
  ret 2
.end method
