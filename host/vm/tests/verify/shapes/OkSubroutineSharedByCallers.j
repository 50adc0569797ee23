; valid: a subroutine shared by callers that keep a String and an int in a local it does not touch
.class public vs/OkSubroutineSharedByCallers
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_0
  istore 4
  ldc "s"
  astore_1
  jsr S
  aload_1
  astore_3
  bipush 7
  istore_1
  jsr S
  new java/lang/StringBuilder
  dup
  invokespecial java/lang/StringBuilder/<init>()V
  aload_3
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  iload_1
  invokevirtual java/lang/StringBuilder/append(I)Ljava/lang/StringBuilder;
  iload 4
  invokevirtual java/lang/StringBuilder/append(I)Ljava/lang/StringBuilder;
  invokevirtual java/lang/StringBuilder/toString()Ljava/lang/String;
  areturn
S:
  astore_2
  iinc 4 1
  ret 2
.end method
