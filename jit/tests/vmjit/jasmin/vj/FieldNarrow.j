; Puts of ints outside a field's range into boolean, byte, char and short fields, which javac
; never writes: a boolean field keeps the value's low bit, a byte or short field its low byte or
; short sign-extended, a char field its low 16 bits. Each method stores and reads back.
.class public final vj/FieldNarrow
.super java/lang/Object
.field public z Z
.field public b B
.field public c C
.field public s S
.field public static sz Z
.field public static sb B
.field public static sc C
.field public static ss S

.method public <init>()V
    .limit stack 1
    .limit locals 1
    aload_0
    invokespecial java/lang/Object/<init>()V
    return
.end method

; the constant statics of vj.NarrowConstants as one number:
; kz + 2*kz3 + 4*kb + 8*knb + 1000*kc + 100000007*ks
.method public static finals()I
    .limit stack 3
    .limit locals 0
    getstatic vj/NarrowConstants/kz Z
    getstatic vj/NarrowConstants/kz3 Z
    iconst_2
    imul
    iadd
    getstatic vj/NarrowConstants/kb B
    iconst_4
    imul
    iadd
    getstatic vj/NarrowConstants/knb B
    bipush 8
    imul
    iadd
    getstatic vj/NarrowConstants/kc C
    sipush 1000
    imul
    iadd
    getstatic vj/NarrowConstants/ks S
    ldc 100000007
    imul
    iadd
    ireturn
.end method

; the eight fields as one number: z + 2*b + 1000*c + 100000007*s + 31*sz + 517*sb + 7919*sc + 104729*ss
.method public static mix(Lvj/FieldNarrow;)I
    .limit stack 3
    .limit locals 1
    aload_0
    getfield vj/FieldNarrow/z Z
    aload_0
    getfield vj/FieldNarrow/b B
    iconst_2
    imul
    iadd
    aload_0
    getfield vj/FieldNarrow/c C
    sipush 1000
    imul
    iadd
    aload_0
    getfield vj/FieldNarrow/s S
    ldc 100000007
    imul
    iadd
    getstatic vj/FieldNarrow/sz Z
    bipush 31
    imul
    iadd
    getstatic vj/FieldNarrow/sb B
    sipush 517
    imul
    iadd
    getstatic vj/FieldNarrow/sc C
    sipush 7919
    imul
    iadd
    getstatic vj/FieldNarrow/ss S
    ldc 104729
    imul
    iadd
    ireturn
.end method

; v into every field, each read back right behind its store (same block): the read-backs mixed
.method public static vars(Lvj/FieldNarrow;I)I
    .limit stack 4
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/z Z
    aload_0
    getfield vj/FieldNarrow/z Z
    aload_0
    iload_1
    putfield vj/FieldNarrow/b B
    aload_0
    getfield vj/FieldNarrow/b B
    iconst_3
    imul
    iadd
    aload_0
    iload_1
    putfield vj/FieldNarrow/c C
    aload_0
    getfield vj/FieldNarrow/c C
    bipush 11
    imul
    iadd
    aload_0
    iload_1
    putfield vj/FieldNarrow/s S
    aload_0
    getfield vj/FieldNarrow/s S
    bipush 101
    imul
    iadd
    iload_1
    putstatic vj/FieldNarrow/sz Z
    getstatic vj/FieldNarrow/sz Z
    sipush 1009
    imul
    iadd
    iload_1
    putstatic vj/FieldNarrow/sb B
    getstatic vj/FieldNarrow/sb B
    sipush 10007
    imul
    iadd
    iload_1
    putstatic vj/FieldNarrow/sc C
    getstatic vj/FieldNarrow/sc C
    ldc 100003
    imul
    iadd
    iload_1
    putstatic vj/FieldNarrow/ss S
    getstatic vj/FieldNarrow/ss S
    ldc 1000003
    imul
    iadd
    ireturn
.end method

; constants out of range (2, 300, 70000, -40000; 3, -129, -1, 32768) and in range (1, -128,
; 65535, -32768 as the second store of each field): mix after each round
.method public static consts(Lvj/FieldNarrow;)I
    .limit stack 3
    .limit locals 2
    aload_0
    iconst_2
    putfield vj/FieldNarrow/z Z
    aload_0
    sipush 300
    putfield vj/FieldNarrow/b B
    aload_0
    ldc 70000
    putfield vj/FieldNarrow/c C
    aload_0
    ldc -40000
    putfield vj/FieldNarrow/s S
    iconst_3
    putstatic vj/FieldNarrow/sz Z
    sipush -129
    putstatic vj/FieldNarrow/sb B
    iconst_m1
    putstatic vj/FieldNarrow/sc C
    ldc 32768
    putstatic vj/FieldNarrow/ss S
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    istore_1
    aload_0
    iconst_1
    putfield vj/FieldNarrow/z Z
    aload_0
    bipush -128
    putfield vj/FieldNarrow/b B
    aload_0
    ldc 65535
    putfield vj/FieldNarrow/c C
    aload_0
    sipush -32768
    putfield vj/FieldNarrow/s S
    iconst_1
    putstatic vj/FieldNarrow/sz Z
    bipush 127
    putstatic vj/FieldNarrow/sb B
    iconst_0
    putstatic vj/FieldNarrow/sc C
    sipush 32767
    putstatic vj/FieldNarrow/ss S
    iload_1
    bipush 37
    imul
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    iadd
    ireturn
.end method

; values through i2b, i2c and i2s into fields of the same and of other types: i2b into a boolean
; field keeps only the low bit, i2c into a short or byte field and i2s or i2b into a char field
; still narrow
.method public static casts(Lvj/FieldNarrow;I)I
    .limit stack 3
    .limit locals 2
    aload_0
    iload_1
    i2b
    putfield vj/FieldNarrow/z Z
    aload_0
    iload_1
    i2b
    putfield vj/FieldNarrow/b B
    aload_0
    iload_1
    i2c
    putfield vj/FieldNarrow/c C
    aload_0
    iload_1
    i2s
    putfield vj/FieldNarrow/s S
    iload_1
    i2b
    putstatic vj/FieldNarrow/sz Z
    iload_1
    i2b
    putstatic vj/FieldNarrow/sb B
    iload_1
    i2c
    putstatic vj/FieldNarrow/sc C
    iload_1
    i2s
    putstatic vj/FieldNarrow/ss S
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    istore_1
    aload_0
    iload_1
    i2c
    putfield vj/FieldNarrow/s S
    aload_0
    iload_1
    i2c
    putfield vj/FieldNarrow/b B
    iload_1
    i2s
    putstatic vj/FieldNarrow/sc C
    iload_1
    i2b
    putstatic vj/FieldNarrow/ss S
    iload_1
    i2s
    putstatic vj/FieldNarrow/sb B
    aload_0
    iload_1
    i2b
    putfield vj/FieldNarrow/c C
    iload_1
    bipush 7
    imul
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    iadd
    ireturn
.end method

; element loads into fields: a byte[] element into the boolean fields (masked) and into the byte
; fields, a char[] element into the short fields, a short[] element into the char fields; then
; field to field: the short into the byte, the char into the boolean, the byte into the short
.method public static loads(Lvj/FieldNarrow;[B[C[S)I
    .limit stack 4
    .limit locals 4
    aload_0
    aload_1
    iconst_0
    baload
    putfield vj/FieldNarrow/z Z
    aload_1
    iconst_1
    baload
    putstatic vj/FieldNarrow/sz Z
    aload_0
    aload_1
    iconst_2
    baload
    putfield vj/FieldNarrow/b B
    aload_1
    iconst_3
    baload
    putstatic vj/FieldNarrow/sb B
    aload_0
    aload_2
    iconst_0
    caload
    putfield vj/FieldNarrow/s S
    aload_2
    iconst_1
    caload
    putstatic vj/FieldNarrow/ss S
    aload_0
    aload_3
    iconst_0
    saload
    putfield vj/FieldNarrow/c C
    aload_3
    iconst_1
    saload
    putstatic vj/FieldNarrow/sc C
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    istore_1
    aload_0
    aload_0
    getfield vj/FieldNarrow/s S
    putfield vj/FieldNarrow/b B
    aload_0
    getstatic vj/FieldNarrow/sc C
    putfield vj/FieldNarrow/z Z
    aload_0
    getstatic vj/FieldNarrow/sb B
    putfield vj/FieldNarrow/s S
    getstatic vj/FieldNarrow/ss S
    putstatic vj/FieldNarrow/sc C
    iload_1
    bipush 13
    imul
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    iadd
    ireturn
.end method

; setters of the shape that goes in line (the value straight from a parameter)
.method public setZ(I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/z Z
    return
.end method

.method public setB(I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/b B
    return
.end method

.method public setC(I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/c C
    return
.end method

; a short parameter holds whatever int the caller passed: the put still narrows
.method public setS(S)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/s S
    return
.end method

.method public static setSZ(Z)V
    .limit stack 1
    .limit locals 1
    iload_0
    putstatic vj/FieldNarrow/sz Z
    return
.end method

.method public static setSB(B)V
    .limit stack 1
    .limit locals 1
    iload_0
    putstatic vj/FieldNarrow/sb B
    return
.end method

.method public static setSC(I)V
    .limit stack 1
    .limit locals 1
    iload_0
    putstatic vj/FieldNarrow/sc C
    return
.end method

.method public static setSS(I)V
    .limit stack 1
    .limit locals 1
    iload_0
    putstatic vj/FieldNarrow/ss S
    return
.end method

; all eight setters with v (the Z, B and S parameters given the int as it is), then mix
.method public static setters(Lvj/FieldNarrow;I)I
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    invokevirtual vj/FieldNarrow/setZ(I)V
    aload_0
    iload_1
    invokevirtual vj/FieldNarrow/setB(I)V
    aload_0
    iload_1
    invokevirtual vj/FieldNarrow/setC(I)V
    aload_0
    iload_1
    invokevirtual vj/FieldNarrow/setS(S)V
    iload_1
    invokestatic vj/FieldNarrow/setSZ(Z)V
    iload_1
    invokestatic vj/FieldNarrow/setSB(B)V
    iload_1
    invokestatic vj/FieldNarrow/setSC(I)V
    iload_1
    invokestatic vj/FieldNarrow/setSS(I)V
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    ireturn
.end method

; single puts for the machine-code check: javac's shapes, whose value is already narrow (an
; element of a byte[] into a byte field, a char field into a char static, a cast into its own
; type, a constant in range), and the shapes that need a narrowing (a parameter into a byte, char
; and boolean field, a char element into a short static)
.method public static putByteElement(Lvj/FieldNarrow;[B)V
    .limit stack 3
    .limit locals 2
    aload_0
    aload_1
    iconst_1
    baload
    putfield vj/FieldNarrow/b B
    return
.end method

.method public static putCharField(Lvj/FieldNarrow;)V
    .limit stack 2
    .limit locals 1
    aload_0
    getfield vj/FieldNarrow/c C
    putstatic vj/FieldNarrow/sc C
    return
.end method

.method public static putShortCast(Lvj/FieldNarrow;I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    i2s
    putfield vj/FieldNarrow/s S
    return
.end method

.method public static putConstant(Lvj/FieldNarrow;)V
    .limit stack 2
    .limit locals 1
    aload_0
    sipush -300
    putfield vj/FieldNarrow/s S
    return
.end method

.method public static putByteVar(Lvj/FieldNarrow;I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/b B
    return
.end method

.method public static putCharVar(Lvj/FieldNarrow;I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/c C
    return
.end method

.method public static putBooleanVar(Lvj/FieldNarrow;I)V
    .limit stack 2
    .limit locals 2
    aload_0
    iload_1
    putfield vj/FieldNarrow/z Z
    return
.end method

.method public static putShortFromChar([C)V
    .limit stack 2
    .limit locals 1
    aload_0
    iconst_0
    caload
    putstatic vj/FieldNarrow/ss S
    return
.end method

; the shapes above, each with the value v or an array holding it
.method public static shapes(Lvj/FieldNarrow;I)I
    .limit stack 5
    .limit locals 2
    aload_0
    iconst_2
    newarray byte
    dup
    iconst_1
    iload_1
    bastore
    invokestatic vj/FieldNarrow/putByteElement(Lvj/FieldNarrow;[B)V
    aload_0
    invokestatic vj/FieldNarrow/putCharField(Lvj/FieldNarrow;)V
    aload_0
    iload_1
    invokestatic vj/FieldNarrow/putShortCast(Lvj/FieldNarrow;I)V
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    aload_0
    invokestatic vj/FieldNarrow/putConstant(Lvj/FieldNarrow;)V
    aload_0
    iload_1
    invokestatic vj/FieldNarrow/putByteVar(Lvj/FieldNarrow;I)V
    aload_0
    iload_1
    invokestatic vj/FieldNarrow/putCharVar(Lvj/FieldNarrow;I)V
    aload_0
    iload_1
    invokestatic vj/FieldNarrow/putBooleanVar(Lvj/FieldNarrow;I)V
    iconst_1
    newarray char
    dup
    iconst_0
    iload_1
    castore
    invokestatic vj/FieldNarrow/putShortFromChar([C)V
    aload_0
    invokestatic vj/FieldNarrow/mix(Lvj/FieldNarrow;)I
    iadd
    ireturn
.end method
