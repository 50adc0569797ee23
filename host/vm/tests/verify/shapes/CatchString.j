; a handler whose catch type is String
.class public vs/CatchString
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  .catch java/lang/String from L0 to L1 using H
L0:
  aconst_null
  areturn
L1:
H:
  areturn
.end method
