; invokestatic operand moved to vs/h/B.twice(I) with a String argument
.class public vs/MutInvokestaticOfOtherArguments
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "x"
  invokestatic vs/h/B/twice(I)I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
