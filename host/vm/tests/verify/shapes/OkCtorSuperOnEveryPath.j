; valid: a constructor that calls its super constructor on each of two paths, and stores its
; own field before
.class public vs/OkCtorSuperOnEveryPath
.super java/lang/Object
.field f I
.method public <init>(Z)V
  .limit stack 2
  .limit locals 2
  aload_0
  bipush 3
  putfield vs/OkCtorSuperOnEveryPath/f I
  iload_1
  ifeq L
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
L:
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 3
  .limit locals 1
  new vs/OkCtorSuperOnEveryPath
  dup
  iconst_0
  invokespecial vs/OkCtorSuperOnEveryPath/<init>(Z)V
  getfield vs/OkCtorSuperOnEveryPath/f I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
