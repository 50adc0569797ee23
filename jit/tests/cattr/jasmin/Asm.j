.class public ca/Asm
.super java/lang/Object

; widened local accesses
.method public static wide(I)I
  .limit stack 2
  .limit locals 301
  nop
  iload_0
  istore 300
  iinc 300 1000
  iload 300
  ireturn
.end method

; a subroutine whose return address lives in a widened local
.method public static subr(I)I
  .limit stack 2
  .limit locals 300
  jsr Sub
  iload_0
  ireturn
Sub:
  astore 299
  iinc 0 1
  ret 299
.end method

; two calls of one subroutine with a narrow return-address local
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

; branches to the next instruction
.method public static next(II)I
  .limit stack 2
  .limit locals 2
  iload_0
  ifeq L1
L1:
  iload_0
  iload_1
  if_icmpeq L2
L2:
  iload_0
  ireturn
.end method

; every stack shuffle
.method public static shuffles(JI)J
  .limit stack 8
  .limit locals 3
  lload_0
  iload_2
  dup_x2
  pop
  dup2_x1
  pop2
  pop
  iconst_1
  iconst_2
  swap
  dup_x1
  pop
  dup2_x2
  pop2
  pop2
  dup2
  pop2
  pop2
  lload_0
  lreturn
.end method

; calls of a class that does not exist (the receiver is one by its declared type: the verifier
; need not load the class to check it)
.method public static unres(II)J
  .limit stack 3
  .limit locals 2
  iload_0
  iload_1
  invokestatic ca/Missing/f(II)J
  lreturn
.end method

.method public static unresVirt(Lca/Missing;II)J
  .limit stack 3
  .limit locals 3
  aload_0
  iload_1
  iload_2
  invokevirtual ca/Missing/g(II)J
  lreturn
.end method

; a table switch of one case
.method public static tsw1(I)I
  .limit stack 1
  .limit locals 1
  iload_0
  tableswitch 5 5
    L5
    default : LD
L5:
  bipush 50
  ireturn
LD:
  iconst_0
  ireturn
.end method

; dead code after a jump
.method public static dead(I)I
  .limit stack 2
  .limit locals 1
  goto L
  iconst_1
  pop
L:
  iload_0
  ireturn
.end method
