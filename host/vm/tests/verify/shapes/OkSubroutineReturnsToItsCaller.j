; valid: each ret goes on after the jsr that called it
.class public vs/OkSubroutineReturnsToItsCaller
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new java/lang/StringBuilder
  dup
  invokespecial java/lang/StringBuilder/<init>()V
  astore_1
  jsr S
  aload_1
  ldc "a"
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  pop
  jsr S
  aload_1
  ldc "b"
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  invokevirtual java/lang/StringBuilder/toString()Ljava/lang/String;
  areturn
S:
  astore_2
  aload_1
  ldc "-"
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  pop
  ret 2
.end method
