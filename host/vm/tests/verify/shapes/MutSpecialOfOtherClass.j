; invokevirtual vs/h/A.name turned into invokespecial on an A object, A no superclass
.class public vs/MutSpecialOfOtherClass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/A
  dup
  invokespecial vs/h/A/<init>()V
  invokespecial vs/h/A/name()Ljava/lang/String;
  areturn
.end method
