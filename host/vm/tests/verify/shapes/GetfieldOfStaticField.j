; valid, refused when run: a getfield naming the static field a getstatic before it resolved
.class public vs/GetfieldOfStaticField
.super java/lang/Object
.field public static st Ljava/lang/Object;
.method public <init>()V
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method
.method public static run()Ljava/lang/Object;
  .limit stack 4
  getstatic vs/GetfieldOfStaticField/st Ljava/lang/Object;
  pop
  new vs/GetfieldOfStaticField
  dup
  invokespecial vs/GetfieldOfStaticField/<init>()V
  getfield vs/GetfieldOfStaticField/st Ljava/lang/Object;
  areturn
.end method
