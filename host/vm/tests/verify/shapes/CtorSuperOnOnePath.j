; a constructor that calls its super constructor on one path only
.class public vs/CtorSuperOnOnePath
.super java/lang/Object
.method public <init>(Z)V
  .limit stack 1
  .limit locals 2
  iload_1
  ifeq L
  aload_0
  invokespecial java/lang/Object/<init>()V
L:
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 3
  .limit locals 1
  new vs/CtorSuperOnOnePath
  dup
  iconst_1
  invokespecial vs/CtorSuperOnOnePath/<init>(Z)V
  pop
  ldc "made"
  areturn
.end method
