.class public bo/BoSub
.super java/lang/Object

; a subroutine called on two paths, returning both times
.method public static twice(I)I
  .limit stack 2
  .limit locals 3
  iload_0
  ifeq Zero
  jsr Sub
  iload_0
  ireturn
Zero:
  jsr Sub
  iconst_0
  ireturn
Sub:
  astore_2
  iinc 0 1
  ret 2
.end method

; a subroutine that never returns: it throws
.method public static thrower(I)I
  .limit stack 2
  .limit locals 2
  iload_0
  ifne Go
  iconst_1
  ireturn
Go:
  jsr Boom
  iconst_2
  ireturn
Boom:
  astore_1
  aconst_null
  athrow
.end method

; more than 64 locals
.method public static wide(I)I
  .limit stack 2
  .limit locals 70
  iload_0
  istore 69
  iload 69
  ifeq Zero
  iload_0
  ireturn
Zero:
  iconst_1
  ireturn
.end method

.method public static main([Ljava/lang/String;)V
  .limit stack 3
  .limit locals 1
  getstatic java/lang/System/out Ljava/io/PrintStream;
  iconst_5
  invokestatic bo/BoSub/twice(I)I
  invokevirtual java/io/PrintStream/println(I)V
  getstatic java/lang/System/out Ljava/io/PrintStream;
  iconst_0
  invokestatic bo/BoSub/thrower(I)I
  invokevirtual java/io/PrintStream/println(I)V
  return
.end method
