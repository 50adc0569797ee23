; valid: invokespecial of the superclass's method on an object of the current class
.class public vs/OkSpecialOfSuperclassOnSelf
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
  new vs/OkSpecialOfSuperclassOnSelf
  dup
  invokespecial vs/OkSpecialOfSuperclassOnSelf/<init>()V
  invokespecial vs/h/Base/hidden()Ljava/lang/String;
  areturn
.end method
