.class public cf/Jas
.super java/lang/Object

; a reference loaded and stored back into its own local
.method public static selfStore(Ljava/lang/Object;)V
  .limit stack 1
  .limit locals 1
  aload_0
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  aload_0
  astore_0
  aload_0
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  return
.end method

; a reference loaded and popped at once
.method public static popped(Ljava/lang/Object;)V
  .limit stack 1
  .limit locals 1
  aload_0
  pop
  aload_0
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  return
.end method

; x = x + 5 is an increment; x = x + 40000 is not
.method public static increments(I)I
  .limit stack 2
  .limit locals 1
  iload_0
  bipush 5
  iadd
  istore_0
  iload_0
  ldc 40000
  iadd
  istore_0
  aconst_null
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  iload_0
  ireturn
.end method

; the local tested by instanceof is stored to before the branch on the test: the branch proves
; nothing of the new value
.method public static testThenReassign(Ljava/lang/Object;)I
  .limit stack 3
  .limit locals 1
  aload_0
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  aload_0
  instanceof cf/Shapes$A
  new java/lang/Object
  dup
  invokespecial java/lang/Object/<init>()V
  astore_0
  ifeq No
  aload_0
  checkcast cf/Shapes$A
  invokevirtual cf/Shapes$A/v()I
  ireturn
No:
  iconst_0
  ireturn
.end method

; an argument declared A holds another object inside the try region when the handler runs
.method public static reassignInTry(Lcf/Shapes$A;)I
  .limit stack 2
  .limit locals 2
  .catch java/lang/RuntimeException from Start to End using Handler
Start:
  new cf/Shapes$A
  dup
  invokespecial cf/Shapes$A/<init>()V
  astore_1
  new java/lang/Object
  dup
  invokespecial java/lang/Object/<init>()V
  astore_0
  aload_0
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
End:
  iconst_0
  ireturn
Handler:
  astore_1
  aload_0
  checkcast cf/Shapes$A
  invokevirtual cf/Shapes$A/v()I
  ireturn
.end method

; An instanceof branched on with iflt: a test of the result against zero other than equality is
; not a null test of the reference
.method public static instanceofBelowZero(Lcf/Shapes$A;)I
  .limit stack 2
  .limit locals 2
  new cf/Shapes$A
  dup
  invokespecial cf/Shapes$A/<init>()V
  astore_1
  aload_1
  invokestatic cf/Shapes/use(Ljava/lang/Object;)V
  aload_0
  instanceof cf/Shapes$A
  iflt Negative
  iconst_1
  ireturn
Negative:
  iconst_0
  ireturn
.end method
