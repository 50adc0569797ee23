; dup2 of an int and the upper word of a long
.class public vs/Dup2TakesHalfALong
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  lconst_0
  iconst_1
  dup2
  aconst_null
  areturn
.end method
