; invokevirtual turned into invokespecial Object.toString on an A object
.class public vs/MutSpecialOfSuperclassOnOther
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/A
  dup
  invokespecial vs/h/A/<init>()V
  invokespecial java/lang/Object/toString()Ljava/lang/String;
  areturn
.end method
