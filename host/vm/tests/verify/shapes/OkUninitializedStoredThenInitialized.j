; valid: a new object kept in a local, initialised through another copy
.class public vs/OkUninitializedStoredThenInitialized
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new java/lang/StringBuilder
  astore_1
  aload_1
  invokespecial java/lang/StringBuilder/<init>()V
  aload_1
  ldc "ok"
  invokevirtual java/lang/StringBuilder/append(Ljava/lang/String;)Ljava/lang/StringBuilder;
  invokevirtual java/lang/StringBuilder/toString()Ljava/lang/String;
  areturn
.end method
