.class public malformed/Victim
.super java/lang/Object

.method public static hello()Ljava/lang/String;
  .limit stack 4
  .limit locals 2
  iconst_1
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  invokevirtual java/lang/String/length()I
  invokestatic java/lang/String/valueOf(I)Ljava/lang/String;
  areturn
.end method
