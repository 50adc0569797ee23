; valid: an ArrayList passed where a Collection is wanted
.class public vs/OkClassForInterface
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new java/util/ArrayList
  dup
  invokespecial java/util/ArrayList/<init>()V
  dup
  ldc "e"
  invokevirtual java/util/ArrayList/add(Ljava/lang/Object;)Z
  pop
  invokestatic vs/OkClassForInterface/size(Ljava/util/Collection;)I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
.method public static size(Ljava/util/Collection;)I
  .limit stack 1
  .limit locals 1
  aload_0
  invokeinterface java/util/Collection/size()I 1
  ireturn
.end method
