.class public malformed/Victim
.super java/lang/Object

.method public static hello()Ljava/lang/String;
  .limit stack 4
  .limit locals 2
  fconst_1
  fstore_0
  iload_0
  invokestatic java/lang/String/valueOf(I)Ljava/lang/String;
  areturn
.end method
