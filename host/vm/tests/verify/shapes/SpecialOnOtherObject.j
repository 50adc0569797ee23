; invokespecial Object.hashCode on a String
.class public vs/SpecialOnOtherObject
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  ldc "x"
  invokespecial java/lang/Object/hashCode()I
  invokestatic java/lang/Integer/valueOf(I)Ljava/lang/Integer;
  areturn
.end method
