; the protected method of vs/h/Base called on a Base object in a subclass of another package
.class public vs/ProtectedCallOnOtherObject
.super vs/h/Base
.method public <init>()V
  .limit stack 1
  .limit locals 1
  aload_0
  invokespecial vs/h/Base/<init>()V
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/Base
  dup
  invokespecial vs/h/Base/<init>()V
  invokevirtual vs/h/Base/hidden()Ljava/lang/String;
  areturn
.end method
