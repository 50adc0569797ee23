; putfield operand moved to vs/h/B.o with an A object
.class public vs/MutPutfieldOfOtherClass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/A
  dup
  invokespecial vs/h/A/<init>()V
  dup
  ldc "x"
  putfield vs/h/B/o Ljava/lang/Object;
  areturn
.end method
