; Switches whose keys share a target that other code reaches too, where the switch and the target
; lie in different loop levels: the quadruple optimizer gives each such target a jump block of its
; own between the switch and the target.
.class public final vj/SwitchLoopShapes
.super java/lang/Object

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; The switch outside every loop, two keys to a loop's head: the sum of i * x for i below n (a
; trip at least), and n; -1 or 7 for the other keys.
.method public static intoLoop(II)I
    .limit stack 3
    .limit locals 4
    iconst_0
    istore_2
    iconst_0
    istore_3
    iload_0
    bipush 7
    iand
    tableswitch 0
        Other
        Loop
        Neg
        Other
        Other
        Loop
        default : Other
Loop:
    iload_2
    iload_3
    iload_0
    imul
    iadd
    istore_2
    iinc 3 1
    iload_3
    iload_1
    if_icmplt Loop
    goto Done
Neg:
    iconst_m1
    istore_2
    goto Done
Other:
    bipush 7
    istore_2
Done:
    iload_2
    iload_3
    iadd
    ireturn
.end method

; The switch inside a loop, two keys to the block after the loop, which the loop's test reaches
; too: 100 s + i, s the sum of the indices whose key was 3, 6 or 7.
.method public static outOfLoop(II)I
    .limit stack 3
    .limit locals 4
    iconst_0
    istore_2
    iconst_0
    istore_3
Head:
    iload_3
    iload_1
    if_icmpge After
    iload_0
    iload_3
    iadd
    bipush 7
    iand
    tableswitch 0
        Next
        After
        Next
        Add
        After
        Next
        default : Add
Add:
    iload_2
    iload_3
    iadd
    istore_2
Next:
    iinc 3 1
    goto Head
After:
    iload_2
    bipush 100
    imul
    iload_3
    iadd
    ireturn
.end method

; The switch in the inner of two loops, two keys to the outer loop's code after the inner loop,
; which the inner loop's test reaches too.
.method public static toOuterLevel(II)I
    .limit stack 3
    .limit locals 5
    iconst_0
    istore_2
    iconst_0
    istore_3
OHead:
    iload_3
    iload_1
    if_icmpge Done
    iconst_0
    istore 4
IHead:
    iload 4
    iload_1
    if_icmpge OTail
    iload_0
    iload_3
    iadd
    iload 4
    iadd
    bipush 7
    iand
    tableswitch 0
        INext
        OTail
        INext
        IAdd
        OTail
        default : IAdd
IAdd:
    iload_2
    iload 4
    iadd
    istore_2
INext:
    iinc 4 1
    goto IHead
OTail:
    iload_2
    iload_3
    iadd
    istore_2
    iinc 3 1
    goto OHead
Done:
    iload_2
    ireturn
.end method

; The switch in the innermost of three loops, two keys to the code of each outer level.
.method public static threeLevels(II)I
    .limit stack 3
    .limit locals 6
    iconst_0
    istore_2
    iconst_0
    istore_3
AHead:
    iload_3
    iload_1
    if_icmpge Done
    iconst_0
    istore 4
BHead:
    iload 4
    iload_1
    if_icmpge ATail
    iconst_0
    istore 5
CHead:
    iload 5
    iload_1
    if_icmpge BTail
    iload_0
    iload_3
    iadd
    iload 4
    iadd
    iload 5
    iadd
    bipush 7
    iand
    tableswitch 0
        CNext
        ATail
        BTail
        CAdd
        ATail
        BTail
        default : CAdd
CAdd:
    iload_2
    iload 5
    iadd
    istore_2
CNext:
    iinc 5 1
    goto CHead
BTail:
    iload_2
    iload 4
    isub
    istore_2
    iinc 4 1
    goto BHead
ATail:
    iload_2
    iload_3
    iadd
    istore_2
    iinc 3 1
    goto AHead
Done:
    iload_2
    ireturn
.end method
