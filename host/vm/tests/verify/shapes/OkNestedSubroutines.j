; valid: a subroutine calling another, each writing a local the caller reads after
.class public vs/OkNestedSubroutines
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_0
  istore_1
  jsr Outer
  iload_1
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
Outer:
  astore_2
  iinc 1 10
  jsr Inner
  iinc 1 100
  ret 2
Inner:
  astore_3
  iinc 1 1
  ret 3
.end method
