; getstatic operand moved to vs/h/B.count, an int, returned as an object
.class public vs/MutGetstaticOfOtherType
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  getstatic vs/h/B/count I
  areturn
.end method
