; lookupswitch shapes javac does not emit (it makes a tableswitch of dense keys): nine keys
; 1 … 9, ten keys over a range of 14 and ten over a range of 15. Each returns 100 + the
; pair's position, or -1 for a key without a pair.
.class public vj/LookupShapes
.super java/lang/Object

.method public <init>()V
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

.method public static nine(I)I
    .limit stack 1
    .limit locals 1
    iload_0
    lookupswitch
        1 : K0
        2 : K1
        3 : K2
        4 : K3
        5 : K4
        6 : K5
        7 : K6
        8 : K7
        9 : K8
        default : D
K0:
    bipush 100
    ireturn
K1:
    bipush 101
    ireturn
K2:
    bipush 102
    ireturn
K3:
    bipush 103
    ireturn
K4:
    bipush 104
    ireturn
K5:
    bipush 105
    ireturn
K6:
    bipush 106
    ireturn
K7:
    bipush 107
    ireturn
K8:
    bipush 108
    ireturn
D:
    iconst_m1
    ireturn
.end method

; keys -7 … 6 with -5, -1, 2 and 4 missing (10 of 14); two keys share a target
.method public static tenOf14(I)I
    .limit stack 1
    .limit locals 1
    iload_0
    lookupswitch
        -7 : K0
        -6 : K1
        -4 : K2
        -3 : K3
        -2 : K4
        0 : K5
        1 : K6
        3 : K7
        5 : K7
        6 : K9
        default : D
K0:
    bipush 100
    ireturn
K1:
    bipush 101
    ireturn
K2:
    bipush 102
    ireturn
K3:
    bipush 103
    ireturn
K4:
    bipush 104
    ireturn
K5:
    bipush 105
    ireturn
K6:
    bipush 106
    ireturn
K7:
    bipush 107
    ireturn
K9:
    bipush 109
    ireturn
D:
    iconst_m1
    ireturn
.end method

; keys 2147483633 … 2147483647 (the largest int) without 2147483640, 2147483641, 2147483643,
; 2147483644 and 2147483646 (10 of 15); the default is also a case's target
.method public static tenOf15(I)I
    .limit stack 1
    .limit locals 1
    iload_0
    lookupswitch
        2147483633 : K0
        2147483634 : K1
        2147483635 : K2
        2147483636 : K3
        2147483637 : K4
        2147483638 : K5
        2147483639 : K6
        2147483642 : D
        2147483645 : K8
        2147483647 : K9
        default : D
K0:
    bipush 100
    ireturn
K1:
    bipush 101
    ireturn
K2:
    bipush 102
    ireturn
K3:
    bipush 103
    ireturn
K4:
    bipush 104
    ireturn
K5:
    bipush 105
    ireturn
K6:
    bipush 106
    ireturn
K8:
    bipush 108
    ireturn
K9:
    bipush 109
    ireturn
D:
    iconst_m1
    ireturn
.end method
