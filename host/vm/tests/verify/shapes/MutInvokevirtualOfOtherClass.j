; invokevirtual operand moved to vs/h/B.name with an A object
.class public vs/MutInvokevirtualOfOtherClass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/A
  dup
  invokespecial vs/h/A/<init>()V
  invokevirtual vs/h/B/name()Ljava/lang/String;
  areturn
.end method
