; a String[] passed where an Integer[] is wanted
.class public vs/ArgumentOfOtherArrayType
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  iconst_1
  anewarray java/lang/String
  invokestatic vs/ArgumentOfOtherArrayType/g([Ljava/lang/Integer;)I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
.method public static g([Ljava/lang/Integer;)I
  .limit stack 1
  .limit locals 1
  aload_0
  arraylength
  ireturn
.end method
