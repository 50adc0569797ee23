; Table switches javac does not emit: a table of one case (7, then 0), and a table over 3 … 9
; whose cases all lead to one label while the default leads to the same label too.
.class public vj/SwitchOne
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public static tableOne(I)I
    .limit stack 1
    .limit locals 1
    iload_0
    tableswitch 7
        K7
        default : D
K7:
    bipush 70
    ireturn
D:
    iconst_m1
    ireturn
.end method

.method public static tableZero(I)I
    .limit stack 1
    .limit locals 1
    iload_0
    tableswitch 0
        K0
        default : D
K0:
    bipush 55
    ireturn
D:
    iload_0
    ireturn
.end method

.method public static tableSame(I)I
    .limit stack 2
    .limit locals 1
    iload_0
    tableswitch 3
        S
        S
        S
        S
        S
        S
        S
        default : S
S:
    iload_0
    iconst_2
    imul
    ireturn
.end method
