.class public malformed/Victim
.super java/lang/Object

.method public static hello()Ljava/lang/String;
  .limit stack 4
  .limit locals 2
  lconst_1
  pop
  invokestatic java/lang/String/valueOf(I)Ljava/lang/String;
  areturn
.end method
