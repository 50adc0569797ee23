; Instance methods that store another object into local 0 (javac never writes the receiver's
; slot) and then call a method of Object on it: the call dispatches on the stored object, not on
; the method's own class.
.class public final vj/ReceiverSlot
.super java/lang/Object
.field private final tag Ljava/lang/String;

.method public <init>(Ljava/lang/String;)V
    .limit stack 2
    .limit locals 2
    aload_0
    invokespecial java/lang/Object/<init>()V
    aload_0
    aload_1
    putfield vj/ReceiverSlot/tag Ljava/lang/String;
    return
.end method

.method public toString()Ljava/lang/String;
    .limit stack 1
    .limit locals 1
    aload_0
    getfield vj/ReceiverSlot/tag Ljava/lang/String;
    areturn
.end method

.method public hashCode()I
    .limit stack 1
    .limit locals 1
    bipush 7
    ireturn
.end method

; the text of o: local 0 holds o when toString is called
.method public describe(Ljava/lang/Object;)Ljava/lang/String;
    .limit stack 1
    .limit locals 2
    aload_1
    astore_0
    aload_0
    invokevirtual java/lang/Object/toString()Ljava/lang/String;
    areturn
.end method

; the hash of o when k is odd (local 0 takes o on that path only), else the receiver's
.method public hashOf(Ljava/lang/Object;I)I
    .limit stack 2
    .limit locals 3
    iload_2
    iconst_1
    iand
    ifeq Own
    aload_1
    astore_0
Own:
    aload_0
    invokevirtual java/lang/Object/hashCode()I
    ireturn
.end method
