.class public bc/Asm
.super java/lang/Object

; a subroutine called once, starting with the store of its return address
.method public static subr(I)I
  .limit stack 2
  .limit locals 3
  jsr Sub
  iload_0
  ireturn
Sub:
  astore_1
  iinc 0 1
  ret 1
.end method

; two calls of one subroutine
.method public static subr2(I)I
  .limit stack 2
  .limit locals 3
  jsr Sub
  jsr Sub
  iload_0
  ireturn
Sub:
  astore_1
  iinc 0 1
  ret 1
.end method

; the receiver's local is overwritten
.method public selfStore()V
  .limit stack 1
  .limit locals 1
  aload_0
  astore_0
  return
.end method

; widened local accesses
.method public static wideLocal(I)I
  .limit stack 2
  .limit locals 300
  iload_0
  istore 299
  iinc 299 5
  iload 299
  ireturn
.end method

; never returns
.method public static thrower()V
  .limit stack 2
  .limit locals 0
  new java/lang/RuntimeException
  dup
  invokespecial java/lang/RuntimeException/<init>()V
  athrow
.end method

; calls a method of a class that does not exist
.method public static callsGone()I
  .limit stack 1
  .limit locals 0
  invokestatic nowhere/Gone/f()I
  ireturn
.end method

; reads a field of a class that does not exist, and calls a resolvable method
.method public static fieldGone()I
  .limit stack 2
  .limit locals 0
  getstatic nowhere/Gone/g I
  iconst_1
  invokestatic bc/Corpus/id(I)I
  iadd
  ireturn
.end method
