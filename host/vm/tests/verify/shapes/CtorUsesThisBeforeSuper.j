; a constructor that calls a method on its receiver before the super constructor
.class public vs/CtorUsesThisBeforeSuper
.super java/lang/Object
.method public <init>()V
  .limit stack 1
  .limit locals 1
  aload_0
  invokevirtual java/lang/Object/hashCode()I
  pop
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 2
  .limit locals 1
  new vs/CtorUsesThisBeforeSuper
  dup
  invokespecial vs/CtorUsesThisBeforeSuper/<init>()V
  pop
  ldc "made"
  areturn
.end method
