; a String and an Integer joined at a branch target, then String.length on the join
.class public vs/JoinedReferencesAsString
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_0
  ifeq A
  ldc "x"
  goto J
A:
  iconst_5
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
J:
  invokevirtual java/lang/String/length()I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
