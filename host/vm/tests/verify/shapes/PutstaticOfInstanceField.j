; valid, refused when run: a putstatic naming the instance field a putfield before it resolved
.class public vs/PutstaticOfInstanceField
.super java/lang/Object
.field public fl J
.method public <init>()V
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 6
  new vs/PutstaticOfInstanceField
  dup
  invokespecial vs/PutstaticOfInstanceField/<init>()V
  lconst_1
  putfield vs/PutstaticOfInstanceField/fl J
  ldc2_w 4294967296
  putstatic vs/PutstaticOfInstanceField/fl J
  aconst_null
  areturn
.end method
