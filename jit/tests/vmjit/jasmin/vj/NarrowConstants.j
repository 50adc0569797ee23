; Static constants outside their fields' ranges, which javac refuses to read (vj.FieldNarrow
; reads them): each static holds the value a put of the constant would leave.
.class public final vj/NarrowConstants
.super java/lang/Object
.field public static final kz Z = 2
.field public static final kz3 Z = 3
.field public static final kb B = 300
.field public static final knb B = -129
.field public static final kc C = 70000
.field public static final ks S = -40000
