.class public cf/DiffJ
.super java/lang/Object

; The argument, declared A, holds a plain Object when the call in the try region throws; the
; handler casts it back to A.
.method public static reassignInTry(Lcf/Diff$A;)I
  .limit stack 2
  .limit locals 2
  .catch java/lang/RuntimeException from Start to End using Handler
Start:
  new cf/Diff$A
  dup
  invokespecial cf/Diff$A/<init>()V
  astore_1
  aload_1
  invokestatic cf/Diff/use(Ljava/lang/Object;)V
  new java/lang/Object
  dup
  invokespecial java/lang/Object/<init>()V
  astore_0
  aload_0
  invokestatic cf/Diff/thrower(Ljava/lang/Object;)V
End:
  iconst_0
  ireturn
Handler:
  astore_1
  aload_0
  checkcast cf/Diff$A
  invokevirtual cf/Diff$A/v()I
  ireturn
.end method

; The local tested by instanceof holds a new Object when the branch on the test is taken.
.method public static testThenReassign(Ljava/lang/Object;)I
  .limit stack 3
  .limit locals 1
  aload_0
  invokestatic cf/Diff/use(Ljava/lang/Object;)V
  aload_0
  instanceof cf/Diff$A
  new java/lang/Object
  dup
  invokespecial java/lang/Object/<init>()V
  astore_0
  ifeq No
  aload_0
  checkcast cf/Diff$A
  invokevirtual cf/Diff$A/v()I
  ireturn
No:
  iconst_0
  ireturn
.end method

; A plain Object passed where the interface is declared (the verifier lets it pass).
.method public static passObjectAsI()I
  .limit stack 2
  .limit locals 0
  new java/lang/Object
  dup
  invokespecial java/lang/Object/<init>()V
  invokestatic cf/Diff/castInterface(Lcf/Diff$I;)I
  ireturn
.end method
