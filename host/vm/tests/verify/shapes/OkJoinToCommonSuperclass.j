; valid: an Integer and a Long joined, then Number.intValue on the join
.class public vs/OkJoinToCommonSuperclass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_0
  ifne A
  ldc2_w 9
  invokestatic java/lang/Long/valueOf(J)Ljava/lang/Long;
  goto J
A:
  iconst_5
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
J:
  invokevirtual java/lang/Number/intValue()I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
