; aload_1 turned into athrow: the PrintStream below it thrown
.class public vs/MutLocalTurnedAthrow
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "x"
  astore_1
  getstatic java/lang/System/out Ljava/io/PrintStream;
  athrow
  invokevirtual java/io/PrintStream/println(Ljava/lang/String;)V
  aconst_null
  areturn
.end method
