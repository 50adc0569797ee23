.class public Jsr
.super java/lang/Object

.method public static f(I)I
  .limit stack 4
  .limit locals 3
  iconst_1
  istore_1
  jsr Sub
  iload_1
  iload_0
  iadd
  istore_1
  jsr Sub
  iload_1
  ireturn
Sub:
  astore_2
  iload_1
  iconst_3
  imul
  iload_0
  iadd
  istore_1
  iload_1
  ifge Done
  iload_1
  ineg
  istore_1
Done:
  ret 2
.end method

.method public static main([Ljava/lang/String;)V
  .limit stack 4
  .limit locals 3
  iconst_0
  istore_1
  ldc -50
  istore_2
Loop:
  iload_1
  iload_2
  invokestatic Jsr/f(I)I
  iadd
  istore_1
  iinc 2 1
  iload_2
  bipush 100
  if_icmplt Loop
  getstatic java/lang/System/out Ljava/io/PrintStream;
  iload_1
  invokevirtual java/io/PrintStream/println(I)V
  return
.end method
