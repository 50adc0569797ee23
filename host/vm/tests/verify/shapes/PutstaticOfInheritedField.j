; valid, refused when run: a putstatic naming, through this class, the instance field its
; superclass declares
.class public vs/PutstaticOfInheritedField
.super vs/h/A
.method public static run()Ljava/lang/Object;
  .limit stack 2
  iconst_1
  putstatic vs/PutstaticOfInheritedField/n I
  aconst_null
  areturn
.end method
