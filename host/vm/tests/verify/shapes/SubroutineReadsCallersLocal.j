; a subroutine reads local 1 as a String after one call site stored an int there
.class public vs/SubroutineReadsCallersLocal
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "a"
  astore_1
  jsr S
  iconst_5
  istore_1
  jsr S
  aconst_null
  areturn
S:
  astore_2
  aload_1
  invokevirtual java/lang/String/length()I
  pop
  ret 2
.end method
