; A superclass in another package with a protected field and method.
.class public vs/h/Base
.super java/lang/Object
.field protected secret I
.method public <init>()V
  .limit stack 2
  .limit locals 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  aload_0
  bipush 7
  putfield vs/h/Base/secret I
  return
.end method
.method protected hidden()Ljava/lang/String;
  .limit stack 1
  .limit locals 1
  ldc "hidden"
  areturn
.end method
