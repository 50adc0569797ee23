/*
 * The elementary functions as compiled code calls them (gen_special_JNI_math_call): the
 * argument in st(0), for two arguments the first in st(0) and the second in st(1); both are
 * taken off the x87 stack and the result is left in st(0). EAX, ECX and EDX may change (the
 * caller holds nothing in them); EBX, EBP, ESI and EDI are kept. The stack need not be
 * aligned: the routine aligns it for the C part (rt_math.cpp). The result is a double (the C
 * part's value stored and loaded again), an invalid operation's NaN the processor's default
 * one (sign bit set), as the x87 makes it.
 */
    .intel_syntax noprefix
    .text

#define MATH_CALL(name, target, nargs) \
    .globl name; .hidden name; .type name, @function; .p2align 4; name: \
    push ebp; \
    mov ebp, esp; \
    and esp, -16; \
    sub esp, 16; \
    fstp qword ptr [esp]; \
    .if nargs == 2; \
    fstp qword ptr [esp+8]; \
    .endif; \
    call target; \
    fstp qword ptr [esp]; \
    fld qword ptr [esp]; \
    leave; \
    ret; \
    .size name, .-name

MATH_CALL(jit_x87_sin, jit_math_sin, 1)
MATH_CALL(jit_x87_cos, jit_math_cos, 1)
MATH_CALL(jit_x87_tan, jit_math_tan, 1)
MATH_CALL(jit_x87_asin, jit_math_asin, 1)
MATH_CALL(jit_x87_acos, jit_math_acos, 1)
MATH_CALL(jit_x87_atan, jit_math_atan, 1)
MATH_CALL(jit_x87_exp, jit_math_exp, 1)
MATH_CALL(jit_x87_log, jit_math_log, 1)
MATH_CALL(jit_x87_log10, jit_math_log10, 1)
MATH_CALL(jit_x87_abs, jit_math_abs, 1)
MATH_CALL(jit_x87_rint, jit_math_rint, 1)
MATH_CALL(jit_x87_floor, jit_math_floor, 1)
MATH_CALL(jit_x87_ceil, jit_math_ceil, 1)
MATH_CALL(jit_x87_cosh, jit_math_cosh, 1)
MATH_CALL(jit_x87_sinh, jit_math_sinh, 1)
MATH_CALL(jit_x87_tanh, jit_math_tanh, 1)
MATH_CALL(jit_x87_pow, jit_math_pow, 2)
MATH_CALL(jit_x87_atan2, jit_math_atan2, 2)
MATH_CALL(jit_x87_IEEEremainder, jit_math_IEEEremainder, 2)
MATH_CALL(jit_x87_fmod, jit_math_fmod, 2)

/*
 * The square root rounded once, to double precision: fsqrt with the precision control at 53
 * bits (in extended precision the root is rounded twice, first to 64 bits, and a few
 * arguments, such as the largest double, then come out one unit too high).
 */
    .globl jit_x87_sqrt; .hidden jit_x87_sqrt; .type jit_x87_sqrt, @function; .p2align 4
jit_x87_sqrt:
    sub esp, 8
    fnstcw [esp]
    mov ax, [esp]
    and ax, 0xFCFF
    or ax, 0x0200
    mov [esp+2], ax
    fldcw [esp+2]
    fsqrt
    fldcw [esp]
    add esp, 8
    ret
    .size jit_x87_sqrt, .-jit_x87_sqrt

    .section .note.GNU-stack,"",@progbits
