; valid: the protected field and method of vs/h/Base on an object of the subclass
.class public vs/OkProtectedOnSelf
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
  new java/lang/StringBuilder
  dup
  invokespecial java/lang/StringBuilder/<init>()V
  new vs/OkProtectedOnSelf
  dup
  invokespecial vs/OkProtectedOnSelf/<init>()V
  astore_1
  aload_1
  getfield vs/h/Base/secret I
  invokevirtual java/lang/StringBuilder/append(I)Ljava/lang/StringBuilder;
  aload_1
  invokevirtual vs/h/Base/hidden()Ljava/lang/String;
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  invokevirtual java/lang/StringBuilder/toString()Ljava/lang/String;
  areturn
.end method
