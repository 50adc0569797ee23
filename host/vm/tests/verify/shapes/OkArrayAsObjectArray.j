; valid: a String[] passed where an Object[] is wanted
.class public vs/OkArrayAsObjectArray
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_2
  anewarray java/lang/String
  invokestatic java/util/Arrays/asList([Ljava/lang/Object;)Ljava/util/List;
  invokeinterface java/util/List/size()I 1
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
