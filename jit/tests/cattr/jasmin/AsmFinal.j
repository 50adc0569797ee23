.class public ca/AsmFinal
.super java/lang/Object

; a final field of another class written
.method public static setFinal(Lca/Holder;)V
  .limit stack 2
  .limit locals 1
  aload_0
  iconst_5
  putfield ca/Holder/v I
  return
.end method

