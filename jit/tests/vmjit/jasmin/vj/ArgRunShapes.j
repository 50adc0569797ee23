; A handler whose first act passes the caught object and a string constant to a call, inside a
; try range that covers the handler itself, after code that loads and combines long fields: leaving
; single assignment once gave the constant and the caught object one slot, and the block's new
; order put the constant and one argument copy ahead of the handler's head and the other copy
; (the debug build stopped on the parted copy).
.class public vj/ArgRunShapes
.super java/lang/Object
.field public static r0 Lvj/ArgRunShapes;
.field public static r1 Lvj/ArgRunShapes;
.field public static si I
.field public static oa [Ljava/lang/Object;
.field public fi I
.field public fl J

.method public <init>()V
  .limit stack 1
  .limit locals 1
  aload_0
  invokespecial java/lang/Object/<init>()V
  return
.end method

.method public static handlerCall(IILvj/ArgRunShapes;)J
  .limit stack 6
  .limit locals 55
  lconst_0
  lstore 12
  getstatic vj/ArgRunShapes/r0 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fi I
  i2l
  ldc2_w 2147483647L
  l2i
  getstatic vj/ArgRunShapes/r0 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fi I
  if_icmpge L31
  getstatic vj/ArgRunShapes/si I
  i2l
  lxor
L31:
  getstatic vj/ArgRunShapes/r1 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fl J
  getstatic vj/ArgRunShapes/r0 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fl J
  lxor
  lsub
  ldc2_w 4294967295L
  getstatic vj/ArgRunShapes/r1 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fl J
  l2i
  lshl
  lor
  ldc "handlerCall.1"
  invokestatic vj/ArgRuns/pj(JLjava/lang/String;)V
  getstatic vj/ArgRunShapes/r0 Lvj/ArgRunShapes;
  getfield vj/ArgRunShapes/fl J
  lstore 6
L34:
  aload 2
  getfield vj/ArgRunShapes/fl J
  ldc2_w -9223372036854775808L
  lsub
  lstore 6
  goto L35
L36:
L37:
  ldc "handlerCall.2!"
  invokestatic vj/ArgRuns/po(Ljava/lang/Object;Ljava/lang/String;)V
  lload 6
  ldc "handlerCall.3h"
  invokestatic vj/ArgRuns/pj(JLjava/lang/String;)V
L35:
  lload 6
  ldc "handlerCall.4"
  invokestatic vj/ArgRuns/pj(JLjava/lang/String;)V
  iconst_0
  istore 14
L38:
  iload 1
  i2f
  fstore 5
L39:
  fload 5
  ldc 3.75
  fsub
  fstore 5
  goto L40
L41:
L42:
  ldc "handlerCall.5!"
  invokestatic vj/ArgRuns/po(Ljava/lang/Object;Ljava/lang/String;)V
  fload 5
  ldc "handlerCall.6h"
  invokestatic vj/ArgRuns/pf(FLjava/lang/String;)V
L40:
  fload 5
  ldc "handlerCall.7"
  invokestatic vj/ArgRuns/pf(FLjava/lang/String;)V
  goto L43
L44:
  ldc "handlerCall.8!"
  invokestatic vj/ArgRuns/po(Ljava/lang/Object;Ljava/lang/String;)V
  iinc 14 1
  iload 14
  iconst_3
  if_icmpge L43
  getstatic vj/ArgRunShapes/oa [Ljava/lang/Object;
  arraylength
  ldc "handlerCall.9r"
  invokestatic vj/ArgRuns/pi(ILjava/lang/String;)V
L45:
L43:
  iload 14
  ldc2_w -6148914691236517206L
  l2f
  fstore 5
  fload 5
  goto L47
L47:
  ldc "handlerCall.13"
  lload 12
  lreturn
.catch java/lang/Throwable from L38 to L45 using L44
.end method
