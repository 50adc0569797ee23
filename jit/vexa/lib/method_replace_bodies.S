/*
 * Precompiled bodies that replace compiled code of library methods. Each body is a template
 * that its installer copies into the code area and completes there (field offsets, method
 * block, the processor's LOCK prefix); the copy then runs as the method's compiled code.
 *
 * Layout of a template, as of a compiled method: the glue for calls from the interpreter
 * (loads the register words from their slots), the 10-byte header whose operand is the distance
 * from the glue to the entry, the entry for compiled callers. Its stack-pointer table follows
 * in a subsection of its own: entries (code offset from the template's top, words from ESP's
 * value at the entry), ascending; each holds from its code offset up to the next.
 *
 * next(I)I of java/util/Random: EAX the receiver, EDX bits. The seed (a long field of the
 * receiver) becomes (seed * 0x5DEECE66D + 0xB) mod 2^48 through a compare-and-exchange of its
 * 8 bytes, retried until no other thread changed it in between; the result is the new seed
 * shifted right (unsigned) by 48 - bits (mod 64), its low word. EBX, ESI, EDI, EBP kept.
 * The profiled form reports the entry to the profiler first.
 */
    .intel_syntax noprefix
    .text

/* Placeholders the installer overwrites; each stands in a 32-bit field. */
#define SEED_DISP 0x7FFFFF00
#define MB_IMM 0x7FFFFF10
#define HOOK_IMM 0x7FFFFF20

#define LABEL(name) .globl name; .hidden name; name:

/* The code from here on runs with ESP `words` words from its value at the entry. */
.macro SPO top, tbl, words
.Lspo\@:
    .subsection \tbl
    .long .Lspo\@ - \top, \words
    .subsection 0
.endm

.macro GLUE top, entry
    mov eax, [esp+8]            /* the receiver */
    mov edx, [esp+4]            /* bits */
    .byte 0x0F, 0x1F, 0x80      /* nopl [eax + distance] */
    .long \entry - \top
    .byte 0x0F, 0x1F, 0x00      /* nopl [eax] */
.endm

.macro NEXT_BODY name, top, tbl
    push ebx
    SPO \top, \tbl, -1
    push esi
    SPO \top, \tbl, -2
    push edi
    SPO \top, \tbl, -3
    push edx                    /* bits */
    SPO \top, \tbl, -4
    mov esi, eax
    mov eax, [esi+SEED_DISP]    /* a first guess; the exchange checks it */
LABEL(\name\()_seed_lo)
    mov edx, [esi+SEED_DISP+4]
LABEL(\name\()_seed_hi)
1:  push edx                    /* the old seed's high word */
    SPO \top, \tbl, -5
    mov edi, eax                /* its low word */
    imul ecx, edx, 0xDEECE66D   /* high * the multiplier's low word */
    lea ebx, [eax+eax*4]        /* low * the multiplier's high word (5) */
    add ecx, ebx
    mov ebx, 0xDEECE66D
    mul ebx                     /* low * the multiplier's low word */
    add edx, ecx
    add eax, 0xB
    adc edx, 0
    movzx ecx, dx               /* the new seed in ECX:EBX, 48 bits */
    mov ebx, eax
    mov eax, edi
    pop edx                     /* the old seed in EDX:EAX */
    SPO \top, \tbl, -4
LABEL(\name\()_lock)
    .byte 0x3E                  /* ds: on a multiprocessor the installer writes LOCK */
    cmpxchg8b [esi+SEED_DISP]
LABEL(\name\()_seed_cx)
    jne 1b                      /* EDX:EAX now holds the seed another thread stored */
    mov eax, ebx
    mov edx, ecx
    pop ecx
    SPO \top, \tbl, -3
    neg ecx
    add ecx, 48                 /* 48 - bits; the shifts take it mod 64 */
    shrd eax, edx, cl
    shr edx, cl
    test cl, 32
    jz 2f
    mov eax, edx
2:  pop edi
    SPO \top, \tbl, -2
    pop esi
    SPO \top, \tbl, -1
    pop ebx
    SPO \top, \tbl, 0
    ret
.endm

/* The plain body. */
    .p2align 4
    .subsection 1
LABEL(jit_random_next_spo)
    .long 0, 0
    .subsection 0
LABEL(jit_random_next_top)
    GLUE jit_random_next_top, jit_random_next_entry
LABEL(jit_random_next_entry)
    NEXT_BODY jit_random_next, jit_random_next_top, 1
LABEL(jit_random_next_end)
    .subsection 1
LABEL(jit_random_next_spo_end)
    .subsection 0

/* The profiled body: the entry is reported (receiver, method block) before the work. */
    .p2align 4
    .subsection 2
LABEL(jit_random_next_p_spo)
    .long 0, 0
    .subsection 0
LABEL(jit_random_next_p_top)
    GLUE jit_random_next_p_top, jit_random_next_p_entry
LABEL(jit_random_next_p_entry)
    push eax
    SPO jit_random_next_p_top, 2, -1
    push edx
    SPO jit_random_next_p_top, 2, -2
    push MB_IMM
LABEL(jit_random_next_p_mb)
    SPO jit_random_next_p_top, 2, -3
    push eax
    SPO jit_random_next_p_top, 2, -4
    mov ecx, HOOK_IMM
LABEL(jit_random_next_p_hook)
    call ecx
    add esp, 8
    SPO jit_random_next_p_top, 2, -2
    pop edx
    SPO jit_random_next_p_top, 2, -1
    pop eax
    SPO jit_random_next_p_top, 2, 0
    NEXT_BODY jit_random_next_p, jit_random_next_p_top, 2
LABEL(jit_random_next_p_end)
    .subsection 2
LABEL(jit_random_next_p_spo_end)
    .subsection 0

/*
 * Called by the profiled bodies: [esp] the return address into the body, [esp+4] the receiver,
 * [esp+8] the method block. Reports the entry with the body's frame linked for stack walks.
 * Only EAX, ECX, EDX and the flags change.
 */
    .p2align 4
    .globl jit_replaced_entry_thunk
    .hidden jit_replaced_entry_thunk
    .type jit_replaced_entry_thunk, @function
jit_replaced_entry_thunk:
    push ebp
    mov ebp, esp
    and esp, -16
    sub esp, 4
    lea eax, [ebp+4]            /* the slot of the return address into the body */
    push eax
    push dword ptr [ebp+12]
    push dword ptr [ebp+8]
    call jit_replaced_method_entered
    mov esp, ebp
    pop ebp
    ret
    .size jit_replaced_entry_thunk, .-jit_replaced_entry_thunk

    .section .note.GNU-stack, "", @progbits
