; An application class the shapes use as the wrong object: its int field, its methods.
.class public vs/h/A
.super java/lang/Object
.field public n I
.method public <init>()V
  .limit stack 2
  .limit locals 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  aload_0
  bipush 42
  putfield vs/h/A/n I
  return
.end method
.method public name()Ljava/lang/String;
  .limit stack 1
  .limit locals 1
  ldc "A"
  areturn
.end method
