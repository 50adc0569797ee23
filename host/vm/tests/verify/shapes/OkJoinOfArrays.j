; valid: a String[] and an Integer[] joined, an element loaded from the join
.class public vs/OkJoinOfArrays
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_0
  ifne A
  iconst_1
  anewarray java/lang/String
  dup
  iconst_0
  ldc "s"
  aastore
  goto J
A:
  iconst_1
  anewarray java/lang/Integer
J:
  iconst_0
  aaload
  areturn
.end method
