; new StringBuilder used (toString) before its <init>
.class public vs/NewUsedBeforeInit
.super java/lang/Object
.method public static run()Ljava/lang/Object;
  .limit stack 8
  .limit locals 8
  new java/lang/StringBuilder
  invokevirtual java/lang/StringBuilder/toString()Ljava/lang/String;
  areturn
.end method
