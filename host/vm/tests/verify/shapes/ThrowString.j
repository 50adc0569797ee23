; athrow of a String
.class public vs/ThrowString
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "x"
  athrow
.end method
