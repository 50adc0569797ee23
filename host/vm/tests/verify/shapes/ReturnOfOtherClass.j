; a String returned from a method whose result is an Integer
.class public vs/ReturnOfOtherClass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "x"
  invokestatic vs/ReturnOfOtherClass/g(Ljava/lang/String;)Ljava/lang/Integer;
  areturn
.end method
.method public static g(Ljava/lang/String;)Ljava/lang/Integer;
  .limit stack 1
  .limit locals 1
  aload_0
  areturn
.end method
