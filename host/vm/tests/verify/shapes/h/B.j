; An application class unrelated to vs/h/A: a reference field where A has an int, a method of the
; same name, a static of another type.
.class public vs/h/B
.super java/lang/Object
.field public o Ljava/lang/Object;
.field public static count I
.method public <init>()V
  .limit stack 2
  .limit locals 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  aload_0
  ldc "B.o"
  putfield vs/h/B/o Ljava/lang/Object;
  return
.end method
.method public name()Ljava/lang/String;
  .limit stack 1
  .limit locals 1
  ldc "B"
  areturn
.end method
.method public static twice(I)I
  .limit stack 2
  .limit locals 1
  iload_0
  iconst_2
  imul
  ireturn
.end method
