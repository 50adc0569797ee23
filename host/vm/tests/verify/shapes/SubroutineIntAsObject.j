; a method holding jsr/ret returns an int as an object
.class public vs/SubroutineIntAsObject
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  jsr S
  iconst_5
  areturn
S:
  astore_1
  ret 1
.end method
