; getfield vs/h/B.o on an instance of vs/h/A (neither loaded before)
.class public vs/GetfieldOfUnrelatedClass
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new vs/h/A
  dup
  invokespecial vs/h/A/<init>()V
  getfield vs/h/B/o Ljava/lang/Object;
  areturn
.end method
