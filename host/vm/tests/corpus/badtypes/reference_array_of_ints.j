.class public malformed/Victim
.super java/lang/Object

.method public static hello()Ljava/lang/String;
  .limit stack 4
  .limit locals 2
  iconst_2
  newarray int
  iconst_0
  aaload
  checkcast java/lang/String
  areturn
.end method
