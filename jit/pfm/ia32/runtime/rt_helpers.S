/*
 * Run-time helpers that compiled code calls through the helper table, each with its own
 * register contract (written next to each routine). The C parts they reach are hidden
 * functions of the library, called directly (no PLT, no GOT register needed).
 */
    .intel_syntax noprefix
    .text

#include "rt_offsets.h"

#define HELPER(name) \
    .globl name; .hidden name; .type name, @function; .p2align 4; name:
#define END(name) .size name, .-name

/*
 * 1 __lookupswitch: ECX key, EAX address of the first (key, offset) pair (8 bytes a pair, key
 * big-endian), EDX npairs - 1; the call is followed by npairs + 1 address slots (default,
 * then one per pair). Bisects, then leaves through the slot of the matching pair or the
 * default one with the return address dropped. Every register but EDX is kept.
 */
HELPER(__lookupswitch)
    push ebx
    push ebp
    push ecx
    push esi
    xor ebx, ebx                /* lo */
    mov ebp, edx                /* hi */
1:  cmp ebx, ebp
    jg 4f
    lea edx, [ebx+ebp]
    sar edx, 1                  /* mid */
    mov esi, [eax+edx*8]
    bswap esi
    cmp ecx, esi
    je 3f
    jl 2f
    lea ebx, [edx+1]
    jmp 1b
2:  lea ebp, [edx-1]
    jmp 1b
3:  mov esi, [esp+16]
    mov esi, [esi+edx*4+4]
    jmp 5f
4:  mov esi, [esp+16]
    mov esi, [esi]
5:  mov [esp+16], esi           /* the target replaces the return address */
    pop esi
    pop ecx
    pop ebp
    pop ebx
    ret
END(__lookupswitch)

/* 26 _ll_mul: a.lo, a.hi, b.lo, b.hi on the stack (lowest first) -> EDX:EAX; keeps EBX, ECX. */
HELPER(_ll_mul)
    push ecx
    mov eax, [esp+12]           /* a.hi */
    imul eax, [esp+16]          /* a.hi * b.lo */
    mov ecx, [esp+8]            /* a.lo */
    imul ecx, [esp+20]          /* a.lo * b.hi */
    add ecx, eax
    mov eax, [esp+8]
    mul dword ptr [esp+16]      /* a.lo * b.lo */
    add edx, ecx
    pop ecx
    ret
END(_ll_mul)

/* 27 _ll_div, 28 _ll_rem: dividend lo, hi, divisor lo, hi on the stack -> EDX:EAX; keeps
   every register but EAX and EDX. */
#define LL_THUNK(name, target) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    push ecx; \
    and esp, -16; \
    push dword ptr [ebp+20]; \
    push dword ptr [ebp+16]; \
    push dword ptr [ebp+12]; \
    push dword ptr [ebp+8]; \
    call target; \
    mov ecx, [ebp-4]; \
    leave; \
    ret; \
END(name)

LL_THUNK(_ll_div, jit_rt_ll_div)
LL_THUNK(_ll_rem, jit_rt_ll_rem)

/* 29 _li_div, 30 _li_rem: dividend EDX:EAX, 32-bit divisor one stack word -> EDX:EAX; keeps
   every register but EAX and EDX. */
#define LI_THUNK(name, target) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    push ecx; \
    and esp, -16; \
    sub esp, 4; \
    push dword ptr [ebp+8]; \
    push edx; \
    push eax; \
    call target; \
    mov ecx, [ebp-4]; \
    leave; \
    ret; \
END(name)

LI_THUNK(_li_div, jit_rt_li_div)
LI_THUNK(_li_rem, jit_rt_li_rem)

/*
 * x87 routines of the library: the operands are stored, the whole x87 state is saved (the
 * caller may hold up to seven values), the C part computes into the operand slot and answers
 * 1 or 0, the state comes back and, on success, the operands are replaced by the result.
 * EAX = the C part's answer; every other integer register is kept.
 * Frame (16-aligned): [0..107] x87 state, [112] first operand / result, [120] second operand.
 */
#define X87_CALL(name, target, nargs) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    push ecx; \
    push edx; \
    sub esp, 144; \
    and esp, -16; \
    .if nargs == 2; \
    fst qword ptr [esp+120]; \
    fxch st(1); \
    fst qword ptr [esp+112]; \
    fxch st(1); \
    .else; \
    fst qword ptr [esp+112]; \
    .endif; \
    fnsave [esp]; \
    lea eax, [esp+112]; \
    sub esp, 12; \
    push eax; \
    call target; \
    add esp, 16; \
    frstor [esp]; \
    test eax, eax; \
    jz 1f; \
    fstp st(0); \
    .if nargs == 2; \
    fstp st(0); \
    .endif; \
    fld qword ptr [esp+112]; \
1:  lea esp, [ebp-8]; \
    pop edx; \
    pop ecx; \
    pop ebp; \
    ret; \
END(name)

/* 31 __powerof: st(1) raised to st(0); both replaced by the result. */
X87_CALL(__powerof, jit_rt_pow, 2)
/* 33 __expof, 41 __asin, 42 __acos: st(0) replaced by the result. */
X87_CALL(__expof, jit_rt_exp, 1)
X87_CALL(__asin, jit_rt_asin, 1)
X87_CALL(__acos, jit_rt_acos, 1)

/*
 * 34 __maxof, 35 __minof: entered after a compare of st(0) (b) with st(1) (a) found them equal
 * or unordered, its flags intact; leave the language's max or min in st(1): NaN when either is
 * NaN, +0.0 over -0.0 for max, -0.0 over +0.0 for min. Every integer register is kept.
 */
#define MAXMIN(name, jtake) \
HELPER(name) \
    push eax; \
    jp 2f; \
    fxam; \
    fnstsw ax; \
    test ah, 2;                 /* C1: sign of st(0) */ \
    jtake 1f; \
    fst st(1); \
1:  pop eax; \
    ret; \
2:  fxam; \
    fnstsw ax; \
    and ah, 0x45; \
    cmp ah, 0x01;               /* st(0) is the NaN: it is the result */ \
    jne 1b; \
    fst st(1); \
    pop eax; \
    ret; \
END(name)

MAXMIN(__maxof, jnz)
MAXMIN(__minof, jz)

/* 36 __floorof, 38 __ceilof: st(0) rounded down / up; clobber EAX. */
#define ROUND_EAX(name, mode) \
HELPER(name) \
    sub esp, 4; \
    fnstcw [esp]; \
    mov ax, [esp]; \
    and ax, 0xF3FF; \
    or ax, mode; \
    mov [esp+2], ax; \
    fldcw [esp+2]; \
    frndint; \
    fldcw [esp]; \
    add esp, 4; \
    ret; \
END(name)

ROUND_EAX(__floorof, 0x0400)
ROUND_EAX(__ceilof, 0x0800)

/* 37 __floorof2, 39 __ceilof2: the same without any integer register. */
#define ROUND_MEM(name, mode) \
HELPER(name) \
    sub esp, 4; \
    fnstcw [esp]; \
    fnstcw [esp+2]; \
    and word ptr [esp+2], 0xF3FF; \
    or word ptr [esp+2], mode; \
    fldcw [esp+2]; \
    frndint; \
    fldcw [esp]; \
    add esp, 4; \
    ret; \
END(name)

ROUND_MEM(__floorof2, 0x0400)
ROUND_MEM(__ceilof2, 0x0800)

/*
 * 40 __get_correct_f2i: classifies st(0) (left in place), clears the x87 exception flags and
 * answers EAX, EDX: NaN 0, 0; positive (finite or infinite) 0x7FFFFFFF, 0xFFFFFFFF; negative
 * 0x80000000, 0; any other class the positive pair. Nothing else changes, flags included.
 */
HELPER(__get_correct_f2i)
    pushfd
    fxam
    fnstsw ax
    fnclex
    mov dl, ah
    and ah, 0x45
    cmp ah, 0x01                /* NaN */
    je 3f
    cmp ah, 0x00                /* unsupported */
    je 1f
    cmp ah, 0x41                /* empty */
    je 1f
    test dl, 0x02               /* C1: sign */
    jnz 2f
1:  mov eax, 0x7FFFFFFF
    mov edx, 0xFFFFFFFF
    popfd
    ret
2:  mov eax, 0x80000000
    mov edx, 0
    popfd
    ret
3:  mov eax, 0
    mov edx, 0
    popfd
    ret
END(__get_correct_f2i)

/*
 * 186..189 backward array copy: ESI, EDI one past the last source and destination element,
 * EBX the element count; copies from the last element down (overlapping ranges with the
 * destination above the source). ESI and EDI are used up; the rest is kept.
 */
#define COPY_BACK(name, size, op, ...) \
HELPER(name) \
    push ecx; \
    __VA_ARGS__; \
    sub esi, size; \
    sub edi, size; \
    std; \
    rep op; \
    cld; \
    pop ecx; \
    ret; \
END(name)

COPY_BACK(__lumora_system_arraycopy_1byte_r, 1, movsb, mov ecx, ebx)
COPY_BACK(__lumora_system_arraycopy_2byte_r, 2, movsw, mov ecx, ebx)
COPY_BACK(__lumora_system_arraycopy_4byte_r, 4, movsd, mov ecx, ebx)
COPY_BACK(__lumora_system_arraycopy_8byte_r, 4, movsd, lea ecx, [ebx+ebx])

/*
 * A call of a C routine with one argument on a 16-byte aligned stack (compiled code keeps no
 * alignment; the C side may rely on it). Keeps every register but EAX, ECX and EDX.
 */
#define ALIGNED_CALL1(target, argreg) \
    push esi; \
    mov esi, esp; \
    and esp, -16; \
    sub esp, 12; \
    push argreg; \
    call target; \
    mov esp, esi; \
    pop esi

/* ALIGNED_CALL1 of target with EBX, keeping a float result at st(0) across it when `fp` is 1. */
#define CALL_KEEPING_ST0(target, fp) \
    .if fp; \
    sub esp, 8; \
    fstp qword ptr [esp]; \
    .endif; \
    ALIGNED_CALL1(target, ebx); \
    .if fp; \
    fld qword ptr [esp]; \
    add esp, 8; \
    .endif

/*
 * Synchronized-method entry: object in EAX, EBP = the frame base (the address of the return
 * address into the method's caller). The object is kept at [ebp+key]; the plain and
 * with_try variants link the frame's sync node ([ebp+node] = next, key above it) into the
 * innermost registration record. The thin lock is taken in line (lock id of the thread OR
 * the object's flag byte into a lock word holding only the flags), anything else goes to the
 * virtual machine. Every register is kept.
 */
#define SYNC_ENTER(name, node, key, lockp) \
HELPER(name) \
    push eax; \
    push ecx; \
    push edx; \
    push ebx; \
    mov ebx, eax; \
    mov [ebp+key], eax; \
    .if node; \
    mov ecx, fs:[0]; \
    mov edx, [ecx+8]; \
    mov [ebp+node], edx; \
    lea edx, [ebp+node]; \
    mov [ecx+8], edx; \
    .endif; \
    movzx eax, byte ptr [ebx+4]; \
    mov ecx, fs:[0]; \
    mov ecx, [ecx-4]; \
    mov edx, [ecx+0x158]; \
    or edx, eax; \
    lockp cmpxchg [ebx+4], edx; \
    jne 2f; \
1:  pop ebx; \
    pop edx; \
    pop ecx; \
    pop eax; \
    ret; \
2:  ALIGNED_CALL1(jit_rt_sync_enter_slow, ebx); \
    jmp 1b; \
END(name)

/*
 * Synchronized-method exit: the object at [ebp+key]; the node (when there is one) is
 * unlinked first. A thin lock held once by this thread is released in line, waking waiters
 * through the virtual machine when the contention bit is set; anything else goes to the
 * virtual machine. The return registers (EAX, EDX:EAX or st(0)) and every other register are
 * kept.
 */
#define SYNC_EXIT(name, node, key, lockp, fp) \
HELPER(name) \
    push eax; \
    push ecx; \
    push edx; \
    push ebx; \
    mov ebx, [ebp+key]; \
    .if node; \
    mov ecx, fs:[0]; \
    mov edx, [ebp+node]; \
    mov [ecx+8], edx; \
    .endif; \
    mov eax, [ebx+4]; \
    mov ecx, fs:[0]; \
    mov ecx, [ecx-4]; \
    mov edx, [ecx+0x158]; \
    mov ecx, eax; \
    and ecx, 0xFFFFFF00; \
    cmp ecx, edx; \
    jne 2f; \
    lockp and dword ptr [ebx+4], 0xFF; \
    test byte ptr [ebx-1], 0x40; \
    jnz 3f; \
1:  pop ebx; \
    pop edx; \
    pop ecx; \
    pop eax; \
    ret; \
2:  CALL_KEEPING_ST0(jit_rt_sync_exit_slow, fp); \
    jmp 1b; \
3:  CALL_KEEPING_ST0(jit_rt_sync_exit_contended, fp); \
    jmp 1b; \
END(name)

#define NOLOCK
#define LOCKED lock

/* plain: node at -8, key at -4; with_try: node at -28, key at -24; wo_node: key at -4 */
SYNC_ENTER(__enter_sync_method, -8, -4, NOLOCK)
SYNC_ENTER(__enter_sync_method_mp, -8, -4, LOCKED)
SYNC_ENTER(__enter_sync_method_with_try, -28, -24, NOLOCK)
SYNC_ENTER(__enter_sync_method_mp_with_try, -28, -24, LOCKED)
SYNC_ENTER(__enter_sync_method_wo_node, 0, -4, NOLOCK)
SYNC_ENTER(__enter_sync_method_mp_wo_node, 0, -4, LOCKED)

#define SYNC_EXITS(base, node, key, lockp) \
SYNC_EXIT(base, node, key, lockp, 0); \
SYNC_EXIT(base##_int, node, key, lockp, 0); \
SYNC_EXIT(base##_long, node, key, lockp, 0); \
SYNC_EXIT(base##_fp, node, key, lockp, 1)

SYNC_EXITS(__exit_sync_method, -8, -4, NOLOCK)
SYNC_EXITS(__exit_sync_method_mp, -8, -4, LOCKED)
SYNC_EXITS(__exit_sync_method_with_try, -28, -24, NOLOCK)
SYNC_EXITS(__exit_sync_method_mp_with_try, -28, -24, LOCKED)
SYNC_EXITS(__exit_sync_method_wo_node, 0, -4, NOLOCK)
SYNC_EXITS(__exit_sync_method_mp_wo_node, 0, -4, LOCKED)

/*
 * _jit_monitorExitQuicker: the call path of the monitor-exit stubs, for a lock that is not a
 * thin lock of this thread (inflated, or held by another thread): EAX = object, EDX = the
 * execution environment, ECX = the frame pointer, one word pushed by the caller above 12
 * bytes of home area. The virtual machine releases the monitor, or leaves its exception
 * (IllegalMonitorStateException) pending in the environment for the caller to test. EAX, ECX
 * and EDX are not kept; the other registers are.
 */
HELPER(_jit_monitorExitQuicker)
    push esi
    mov esi, esp
    and esp, -16
    sub esp, 8
    push eax
    push edx
    call jit_rt_monitor_exit_quicker
    mov esp, esi
    pop esi
    ret
END(_jit_monitorExitQuicker)

/*
 * _jit_monitorEnter: the call path of the monitor-enter stubs, EAX = the execution environment,
 * EDX = the object. The virtual machine takes the monitor (waiting while another thread holds
 * it). EAX, ECX and EDX are not kept; the other registers are.
 */
HELPER(_jit_monitorEnter)
    push esi
    mov esi, esp
    and esp, -16
    sub esp, 8
    push edx
    push eax
    call jit_rt_monitor_enter
    mov esp, esi
    pop esi
    ret
END(_jit_monitorEnter)

/*
 * _jit_monitorFlatExit: a thin lock was released in line with its contention bit set; EAX =
 * the execution environment, EDX = the object. EAX, ECX and EDX are not kept.
 */
HELPER(_jit_monitorFlatExit)
    push esi
    mov esi, esp
    and esp, -16
    sub esp, 8
    push edx
    push eax
    call jit_rt_monitor_flat_exit
    mov esp, esi
    pop esi
    ret
END(_jit_monitorFlatExit)

/*
 * 196 __execute_clinit: entered from the stub of a static-initializer site (push eax;
 * push ecx; mov eax, class; mov ecx, x87 status; call; pop ecx; pop eax; ret) with EAX = the
 * class block. The C part runs the initializer when the class needs it and turns the 6-byte
 * site into a no-op; the stub then returns behind the site. The whole x87 state and every
 * register are kept (the initializer runs Java code). A failure throws the pending exception.
 * Frame: [ebp+4] into the stub, [ebp+8] saved ecx, [ebp+12] saved eax, [ebp+16] into the site.
 */
HELPER(__execute_clinit)
    push ebp
    mov ebp, esp
    push eax
    push ecx
    push edx
    sub esp, 112
    and esp, -16
    fnsave [esp]
    sub esp, 8
    lea ecx, [ebp+16]
    push ecx
    push eax
    call jit_rt_execute_clinit
    add esp, 16
    frstor [esp]
    lea esp, [ebp-12]
    pop edx
    pop ecx
    pop eax
    pop ebp
    ret
END(__execute_clinit)

/*
 * 197 __resolve_invoke: entered from the stub of a call site whose target is resolved at its
 * first execution (push eax; push ecx; push ebx; mov eax, constant-pool index | kind << 16;
 * mov ecx, x87 status; mov ebx, method block of the constant pool; call) with the call's
 * arguments in place: EAX, EDX and ECX, and the stack words above the site's return address.
 * The C part resolves the method (running a static target's class initializer), makes the
 * site a direct call and answers the target's entry; the helper then enters the target with
 * every argument register restored and the return address behind the site, so the stub's
 * tail never runs. EBX, EBP, ESI, EDI and the x87 state are kept. A failure throws the
 * pending exception at the site.
 * Frame: [ebp+4] into the stub, [ebp+8] saved ebx, [ebp+12] saved ecx, [ebp+16] saved eax,
 * [ebp+20] into the site, [ebp-4] saved edx.
 */
HELPER(__resolve_invoke)
    push ebp
    mov ebp, esp
    push edx
    sub esp, 112
    and esp, -16
    fnsave [esp]
    sub esp, 4
    lea edx, [ebp+20]
    push edx
    push ebx
    push eax
    call jit_rt_resolve_invoke
    add esp, 16
    frstor [esp]
    xchg eax, [ebp+16]
    mov edx, [ebp-4]
    mov ecx, [ebp+12]
    mov ebx, [ebp+8]
    mov esp, ebp
    pop ebp
    add esp, 12
    ret
END(__resolve_invoke)

/*
 * 198 __resolve_invoke_dispatch: entered from the stub of a virtual or interface call site
 * settled at its first execution (push eax; push ecx; push ebx; mov eax, constant-pool index |
 * kind << 16 | register << 24; mov ecx, x87 status; mov ebx, method block of the constant
 * pool; call) with the call's arguments in place. The C part resolves the method and either
 * rewrites the site into the load of the method block and sets the return address back to
 * the site, or sets the method block in the named register's slot of this frame and the return
 * address behind the site. Every register comes back from its slot, the stub's pops included:
 * [ebp+16] eax, [ebp+12] ecx, [ebp-4] edx, [ebp+8] ebx, [ebp+0] ebp, [ebp-8] esi, [ebp-12] edi;
 * [ebp+4] returns into the stub, [ebp+20] into the site. The x87 state is kept. A failure
 * throws the pending exception at the site.
 */
HELPER(__resolve_invoke_dispatch)
    push ebp
    mov ebp, esp
    push edx
    push esi
    push edi
    sub esp, 112
    and esp, -16
    fnsave [esp]
    push ebp
    lea edx, [ebp+20]
    push edx
    push ebx
    push eax
    call jit_rt_resolve_dispatch
    add esp, 16
    frstor [esp]
    mov edi, [ebp-12]
    mov esi, [ebp-8]
    mov edx, [ebp-4]
    mov esp, ebp
    pop ebp
    ret
END(__resolve_invoke_dispatch)

/*
 * 199 _jit_thread_switch: called at the head of a loop when the machine's thread-switch
 * request word is not zero. The C part lets the machine hand its lock to the threads waiting
 * for it (and take it back). Every register, the flags and the x87 state are kept; the general
 * registers lie on this thread's stack meanwhile, where the collector finds them.
 */
HELPER(_jit_thread_switch)
    pushfd
    pushad
    mov ebp, esp
    sub esp, 108
    and esp, -16
    fnsave [esp]
    cld
    call jit_rt_thread_switch
    frstor [esp]
    mov esp, ebp
    popad
    popfd
    ret
END(_jit_thread_switch)

/*
 * Allocation and type-test helpers. Each keeps EBX, EBP, ESI and EDI (and what its line
 * says); the C side runs on a 16-aligned stack and gets the thunk's frame pointer last (the
 * return address into compiled code is the word above it: stack walks made while the C side
 * runs Java code or raises an exception start from there).
 * Frame of the thunks: [ebp+4] the return address, [ebp+8] the first stack word.
 */
#define C_THUNK3(name, target) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    and esp, -16; \
    push ebp; \
    push ecx; \
    push edx; \
    push eax; \
    call target; \
    leave; \
    ret; \
END(name)

/* 20 object allocation: EAX class, EDX frame pointer, ECX address -> EAX object or 0. */
C_THUNK3(_jit_new_object, jit_rt_new_object)
/* 14 __new_quick: EAX constant-pool index, EDX method block, ECX constant pool -> EAX. */
C_THUNK3(__new_quick, jit_rt_new_quick)

/* 21 primitive array: EAX type code, EDX length, ECX frame pointer, one pushed address. */
HELPER(_jit_new_array)
    push ebp
    mov ebp, esp
    and esp, -16
    sub esp, 12
    push ebp
    push dword ptr [ebp+8]
    push ecx
    push edx
    push eax
    call jit_rt_new_array
    leave
    ret
END(_jit_new_array)

/* 10 __new: as 14, and the calling call is pointed at 14 (the C side gets the saved EBP: the
   return address is the word above it). */
HELPER(__new)
    push ebp
    mov ebp, esp
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_new
    leave
    ret
END(__new)

/* 15 __checkcast_quick: EAX object, EDX index, ECX constant pool; throws ClassCastException;
   keeps every register. */
HELPER(__checkcast_quick)
    push ebp
    mov ebp, esp
    push eax
    push ecx
    push edx
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_checkcast_quick
    lea esp, [ebp-12]
    pop edx
    pop ecx
    pop eax
    pop ebp
    ret
END(__checkcast_quick)

/* 11 __checkcast: as 15, resolving the class first; the call is pointed at 15. */
HELPER(__checkcast)
    push ebp
    mov ebp, esp
    push eax
    push ecx
    push edx
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_checkcast_unresolved
    lea esp, [ebp-12]
    pop edx
    pop ecx
    pop eax
    pop ebp
    ret
END(__checkcast)

/* 12 __instanceof: as 16, resolving the class first; the call is pointed at 16. */
HELPER(__instanceof)
    push ebp
    mov ebp, esp
    push ecx
    push edx
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_instanceof_unresolved
    movzx eax, al
    lea esp, [ebp-8]
    pop edx
    pop ecx
    pop ebp
    ret
END(__instanceof)

/* 23 reference array (quick): EAX index of the element class, EDX length, ECX constant pool,
   the frame pointer and an address pushed -> EAX array or 0. 22: the same, resolving first. */
HELPER(_jit_new_ref_array_quick)
    push ebp
    mov ebp, esp
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_new_ref_array_quick
    leave
    ret
END(_jit_new_ref_array_quick)

HELPER(_jit_new_ref_array)
    push ebp
    mov ebp, esp
    and esp, -16
    push ebp
    push ecx
    push edx
    push eax
    call jit_rt_new_ref_array
    leave
    ret
END(_jit_new_ref_array)

/* 24 _jit_multianewarray, 25 _jit_multianewarray_quick: EAX index of the array class, EDX
   dimensions, ECX constant pool, in the home-area convention the address of the pushed sizes
   ([esp+16]: the innermost size lowest), the frame pointer and the return-slot address ->
   EAX array or 0 with the exception pending. */
#define MULTI_THUNK(name, target) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    and esp, -16; \
    sub esp, 12; \
    push ebp; \
    push dword ptr [ebp+20]; \
    push ecx; \
    push edx; \
    push eax; \
    call target; \
    leave; \
    ret; \
END(name)

MULTI_THUNK(_jit_multianewarray, jit_rt_multianewarray)
MULTI_THUNK(_jit_multianewarray_quick, jit_rt_multianewarray_quick)

/* 16 __instanceof_quick: EAX object, EDX index, ECX constant pool -> EAX 0 or 1; keeps ECX,
   EDX. */
HELPER(__instanceof_quick)
    push ebp
    mov ebp, esp
    push ecx
    push edx
    and esp, -16
    sub esp, 4
    push ecx
    push edx
    push eax
    call jit_rt_instanceof_quick
    movzx eax, al
    lea esp, [ebp-8]
    pop edx
    pop ecx
    pop ebp
    ret
END(__instanceof_quick)

/* 19 _jit_checkcast: EAX object, EDX class, ECX frame pointer, the address in the fourth
   argument's home slot ([esp+16]) -> EAX 1, or 0 with ClassCastException pending. */
HELPER(_jit_checkcast)
    push ebp
    mov ebp, esp
    and esp, -16
    sub esp, 12
    push ebp
    push dword ptr [ebp+20]
    push ecx
    push edx
    push eax
    call jit_rt_checkcast
    leave
    ret
END(_jit_checkcast)

/* _jit_is_instance_of (called directly by compiled instanceof tests): EAX object (not null),
   EDX class, ECX execution environment, 12 bytes of home area -> EAX 0 or 1. Keeps EBX, ESI,
   EDI and EBP. */
C_THUNK3(_jit_is_instance_of, jit_rt_is_instance_of)

/*
 * 2 __getstatic, 3 __putstatic, 4 __getfield, 5 __putfield: entered from a resolver stub
 * (push eax; push ecx; push ebx; mov eax, index and flags; mov ecx, x87 status; mov ebx, method
 * block; call; pop ebx; pop ecx; pop eax; ret; template) with its pushes above the return
 * address into the site. The whole x87 state is kept (saved exactly, not by the status word),
 * every register is kept; the C side resolves the field, rewrites the site from the template
 * and moves the site's return address back onto it. A failure throws.
 * Frame: [ebp+4] into the stub, [ebp+8] ebx, [ebp+12] ecx, [ebp+16] eax, [ebp+20] into the site.
 */
#define FIELD_HELPER(name, kind) \
HELPER(name) \
    push ebp; \
    mov ebp, esp; \
    push eax; \
    push ecx; \
    push edx; \
    sub esp, 112; \
    and esp, -16; \
    fnsave [esp]; \
    push ebp; \
    push ebx; \
    push eax; \
    push kind; \
    call jit_rt_resolve_field; \
    add esp, 16; \
    frstor [esp]; \
    lea esp, [ebp-12]; \
    pop edx; \
    pop ecx; \
    pop eax; \
    pop ebp; \
    ret; \
END(name)

/*
 * 0 __ldc: entered from an unresolved ldc (EB 00, push eax; push ecx; push ebx; mov eax,
 * index; mov ecx, x87 status; mov ebx, method block; call; pop ebx; pop ecx; pop eax; then
 * the load of the pool slot): resolves the string or the class literal and turns EB 00 into
 * the jump straight to the load. Keeps every register and the x87 state; a failure throws.
 */
HELPER(__ldc)
    push ebp
    mov ebp, esp
    push eax
    push ecx
    push edx
    sub esp, 112
    and esp, -16
    fnsave [esp]
    sub esp, 4
    push ebp
    push ebx
    push eax
    call jit_rt_ldc
    add esp, 16
    frstor [esp]
    lea esp, [ebp-12]
    pop edx
    pop ecx
    pop eax
    pop ebp
    ret
END(__ldc)

FIELD_HELPER(__getstatic, 2)
FIELD_HELPER(__putstatic, 3)
FIELD_HELPER(__getfield, 4)
FIELD_HELPER(__putfield, 5)

/*
 * The method block an interface call reaches: push interface method; push receiver;
 * call jit_interface_lookup -> EAX. Keeps EBX, EBP, ESI, EDI; throws for a null receiver or
 * a class without the interface, with the compiled caller (its return-address slot) in the
 * exception's stack trace.
 */
HELPER(jit_interface_lookup)
    push ebp
    mov ebp, esp
    and esp, -16
    sub esp, 4
    lea eax, [ebp+4]
    push eax
    push dword ptr [ebp+12]
    push dword ptr [ebp+8]
    call jit_rt_interface_target
    leave
    ret
END(jit_interface_lookup)

/*
 * The stub of an interface call site: push cell; push interface method; push receiver;
 * call jit_interface_guess -> EAX the method block (the cell filled on first use). Keeps EBX,
 * EBP, ESI, EDI; the call's errors are raised with the compiled caller in their trace.
 */
HELPER(jit_interface_guess)
    push ebp
    mov ebp, esp
    and esp, -16
    lea eax, [ebp+4]
    push eax
    push dword ptr [ebp+16]
    push dword ptr [ebp+12]
    push dword ptr [ebp+8]
    call jit_rt_interface_guess
    leave
    ret
END(jit_interface_guess)

/*
 * The body of an abstract method: jumped to with EAX = exception kind, ECX = the method block
 * and the caller's return address on top of the stack. The error is raised at the caller's
 * call site (the abstract method has no frame of its own). Does not return.
 */
HELPER(jit_caller_throw)
    mov edx, esp
    and esp, -16
    sub esp, 4
    push edx
    push ecx
    push eax
    call jit_caller_throw_c
END(jit_caller_throw)

/*
 * A helper number without a routine in this library: reports its number and stops the
 * process (compiled code never reaches one; a call to one is a fault of the emitter).
 */
HELPER(jit_rt_missing_helper)
    mov eax, [esp]
    and esp, -16
    sub esp, 12
    push eax
    call jit_rt_report_missing
END(jit_rt_missing_helper)

/*
 * Unwinding: continue at `handler` with ESP = `rec` (the registration record that takes the
 * exception). jit_unwind_to(lumora_SEHR *rec, void *handler)
 */
HELPER(jit_unwind_to)
    mov eax, [esp+4]
    mov ecx, [esp+8]
    mov esp, eax
    jmp ecx
END(jit_unwind_to)

/* Continuing at `pc` on the current stack. jit_jump_to(pc) */
HELPER(jit_jump_to)
    mov eax, [esp+4]
    jmp eax
END(jit_jump_to)

/*
 * Entering an exception handler of a compiled frame: ESP = `sp`, the exception object in EAX,
 * an empty x87 stack with the control word kept. jit_enter_handler(sp, pc, exc)
 */
HELPER(jit_enter_handler)
    mov ecx, [esp+8]
    mov eax, [esp+12]
    mov edx, [esp+4]
    sub esp, 4
    fnstcw [esp]
    fninit
    fldcw [esp]
    mov esp, edx
    jmp ecx
END(jit_enter_handler)

/*
 * The first thing a throw path of compiled code does: the x87 stack, which compiled code may
 * leave holding values where it faults or jumps to a check stub, is emptied; the control word
 * stays. Keeps every integer register and the flags.
 */
.macro X87_EMPTY
    lea esp, [esp-4]
    fnstcw [esp]
    fninit
    fldcw [esp]
    lea esp, [esp+4]
.endm

/*
 * Where a processor fault in compiled code continues: the fault handler pushed the faulting
 * address + 1 as a return address and put the exception kind in EAX.
 */
HELPER(jit_fault_throw)
    X87_EMPTY
    mov edx, esp
    and esp, -16
    sub esp, 4
    push edx
    push 0
    push eax
    call jit_throw_exception_c
END(jit_fault_throw)

/*
 * The way out of a fault handler that does not return through the kernel:
 * jit_fault_continue(c) with c the state to go on in (the record jit_fault_continuation:
 * EAX EBX ECX EDX ESI EDI EBP at 0-24, ESP 28, EIP 32, EFLAGS 36, has-x87 40, x87 state
 * 44). The last four words go below the new stack pointer before it is loaded, so that
 * nothing the routine still reads lies below the stack pointer once it is switched (a
 * signal arriving then would overwrite it).
 */
HELPER(jit_fault_continue)
    mov eax, [esp+4]
    cmp dword ptr [eax+40], 0
    je 1f
    frstor [eax+44]
1:  mov ecx, [eax+28]
    mov edx, [eax+32]
    mov [ecx-4], edx
    mov edx, [eax+36]
    mov [ecx-8], edx
    mov edx, [eax+0]
    mov [ecx-12], edx
    mov edx, [eax+8]
    mov [ecx-16], edx
    mov ebx, [eax+4]
    mov edx, [eax+12]
    mov esi, [eax+16]
    mov edi, [eax+20]
    mov ebp, [eax+24]
    lea esp, [ecx-16]
    pop ecx
    pop eax
    popfd
    ret
END(jit_fault_continue)

/*
 * The throw stubs of compiled code: push param; push type; call jit_throw_stub. Does not
 * return.
 */
HELPER(jit_throw_stub)
    X87_EMPTY
    mov eax, [esp+4]
    mov ecx, [esp+8]
    mov edx, esp
    and esp, -16
    sub esp, 4
    push edx
    push ecx
    push eax
    call jit_throw_exception_c
END(jit_throw_stub)

/* The throw stubs of sites with two words: push param2; push param1; push type; call
   jit_throw_stub2. Does not return. */
HELPER(jit_throw_stub2)
    X87_EMPTY
    mov eax, esp
    and esp, -16
    push eax
    push dword ptr [eax+12]
    push dword ptr [eax+8]
    push dword ptr [eax+4]
    call jit_throw_exception2_c
END(jit_throw_stub2)

/* A bound failure of an inlined array copy: push length; push destination position; push
   destination; push source position; push source; call jit_arraycopy_throw_stub. Does not
   return. */
HELPER(jit_arraycopy_throw_stub)
    X87_EMPTY
    mov eax, esp
    and esp, -16
    sub esp, 8
    push eax
    push dword ptr [eax+20]
    push dword ptr [eax+16]
    push dword ptr [eax+12]
    push dword ptr [eax+8]
    push dword ptr [eax+4]
    call jit_arraycopy_throw_c
END(jit_arraycopy_throw_stub)

/* athrow of a non-null object: push obj; call jit_athrow_stub. Does not return. */
HELPER(jit_athrow_stub)
    X87_EMPTY
    mov eax, [esp+4]
    mov edx, esp
    and esp, -16
    sub esp, 8
    push edx
    push eax
    call jit_athrow_c
END(jit_athrow_stub)

/*
 * The exception dispatch of a compiled frame with handlers: its stub jumped here with the
 * frame's registration record the innermost one and ESP below the frame (the frame stays
 * intact while its handlers are looked up). The C part does not return.
 */
    .globl _lumora_ExceptionHandler; .type _lumora_ExceptionHandler, @function; .p2align 4
_lumora_ExceptionHandler:
    mov eax, fs:[0]
    and esp, -16
    sub esp, 12
    push eax
    call jit_compiled_frame_exception
END(_lumora_ExceptionHandler)

/*
 * The entry of a routine that calls compiled code with the execution environment as its
 * argument at [ebp+ee_arg] (the seventh by default): EBP frame, EBX, ESI, EDI and the x87
 * control word saved, then a registration record (prev, handler, sync_top 0, id = the thread's
 * lock id) made the innermost one, the environment pushed in front of it (register `ee` keeps
 * it). An exception unwound to the record resumes at `handler` with ESP at the record. The
 * handler's address comes from the table pointer in register `got` when one is given (EDX
 * changes), else from the code position (ECX changes).
 */
.macro COMPILED_ENTRY_PROLOG handler, ee_arg=32, ee=eax, got=, tmp=edx
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    sub esp, 4
    fnstcw [esp]
    mov \ee, [ebp+\ee_arg]
    push dword ptr [\ee+EE_LOCK_ID]  /* id */
    push 0                      /* sync_top */
    .ifb \got
    call 7f
7:  pop ecx
    lea ecx, [ecx+(\handler-7b)]
    push ecx                    /* handler */
    .else
    lea \tmp, [\got+\handler@gotoff]
    push \tmp                   /* handler */
    .endif
    push dword ptr fs:[0]       /* prev */
    mov fs:[0], esp
    push \ee                    /* ee, in front of the record */
.endm

/* Pushes the -ECX words below EDX, the first (lowest) one first; ECX counts up to zero. */
.macro PUSH_WORDS
    jecxz 78f
77: push dword ptr [edx+ecx*4]
    inc ecx
    jnz 77b
78:
.endm

/*
 * jit_enter_compiled_asm(entry, args, nwords, fp_kind, fp, result, ee) -> 0 returned, 1 threw.
 * Pushes a registration record (prev, handler, sync_top 0, id = the thread's lock id) made
 * the innermost one with the execution environment in front of it, then the argument words
 * (the first one first), and calls the entry. An exception unwound to the record resumes at
 * 8: with ESP at the record.
 * Frame: [ebp-4..-12] ebx, esi, edi; [ebp-16] x87 control word; [ebp-32] the record;
 * [ebp-36] ee.
 */
HELPER(jit_enter_compiled_asm)
    COMPILED_ENTRY_PROLOG 8f
    mov ecx, [ebp+16]
    mov edx, [ebp+12]
    lea edx, [edx+ecx*4]
    neg ecx
    PUSH_WORDS
    call dword ptr [ebp+8]
    .globl jit_enter_compiled_return; .hidden jit_enter_compiled_return
jit_enter_compiled_return:      /* where the outermost compiled frame returns to */
    lea esp, [ebp-32]
    pop dword ptr fs:[0]
    cmp dword ptr [ebp+20], 0
    je 3f
    mov ecx, [ebp+24]
    fstp qword ptr [ecx]
3:  mov ecx, [ebp+28]
    mov [ecx], eax
    mov [ecx+4], edx
    xor eax, eax
    jmp 9f
8:
    .globl jit_enter_compiled_unwound; .hidden jit_enter_compiled_unwound
jit_enter_compiled_unwound:     /* an exception: ESP is at the record */
    lea ebp, [esp+32]
    pop dword ptr fs:[0]
    fninit
    fldcw [ebp-16]
    mov eax, 1
9:  lea esp, [ebp-12]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
END(jit_enter_compiled_asm)

/*
 * jit_invokeCompiledEntryMethod(o, mb, args_size, ee) -> TRUE returned (the result replaces the
 * arguments on the caller's operand stack), FALSE an exception is pending.
 * The interpreter's invoker of a compiled method, the whole call in one routine: the frame
 * links of the crossing (the interpreted caller as the boundary, the pseudo link of the
 * entered frame above it), the execution mode, the registration record of
 * jit_enter_compiled_asm, the argument words pushed straight from the operand stack, the call
 * of the method's interpreter glue, the result stored in the arguments' place and everything
 * taken down again. A method not compiled yet, one with long or double arguments (their words
 * swap on the way) and a thread without its block go to jit_invoke_compiled_c, which does the
 * same in C++.
 * Frame: [ebp-4..-12] ebx, esi, edi; [ebp-16] x87 control word; [ebp-32] the record; [ebp-36]
 * ee; [ebp-40] the caller's execution mode; [ebp-44] the arguments' address; [ebp-60] the
 * boundary link; [ebp-64] the entered frame's jitframe; [ebp-80] its link.
 */
    .globl jit_invokeCompiledEntryMethod; .type jit_invokeCompiledEntryMethod, @function; .p2align 4
jit_invokeCompiledEntryMethod:
    mov edx, [esp+8]                            /* mb */
    test word ptr [edx+MB_ACCESS], ACC_MACHINE_COMPILED_BIT
    jz 8f
    movzx eax, word ptr [edx+MB_CALL_SHAPE]
    and eax, SHAPE_KNOWN | SHAPE_WIDE_ARGS
    cmp eax, SHAPE_KNOWN
    jne 8f
    call 1f
1:  pop ecx
    .att_syntax prefix
    addl $_GLOBAL_OFFSET_TABLE_+[.-1b], %ecx
    .intel_syntax noprefix
    mov eax, [ecx+jit_tls_block_ready@gotntpoff]
    cmp byte ptr gs:[eax], 0
    je 8f
    mov eax, [ecx+jit_tls_block@gotntpoff]
    COMPILED_ENTRY_PROLOG .Linvoke_unwound, 20, edi, ecx, esi   /* EDX keeps mb */
    mov gs:[eax+4], edi                         /* the environment of the thread's block */
    mov ebx, [edi+EE_CURRENT_FRAME]             /* the interpreted caller */
    /* The glue in front of the entry (jit_interpreter_entry): the header nopl [eax+d]; nopl [eax]. */
    /* The distance's top byte is zero whenever it is in range: the last word is 00 0F 1F 00. */
    mov eax, [edx+MB_COMPILED_CODE]
    mov ecx, [eax-10]
    and ecx, 0x00FFFFFF
    cmp ecx, 0x00801F0F
    jne 2f
    cmp dword ptr [eax-4], 0x001F0F00
    jne 2f
    mov ecx, [eax-7]                            /* the distance back to the glue */
    lea edx, [ecx-10]
    cmp edx, 4096-10
    ja 2f
    sub eax, ecx
2:  mov edx, [ebx+FRAME_OPTOP]
    mov ecx, [ebp+16]
    neg ecx
    lea esi, [edx+ecx*4]                        /* its argument words, the first lowest */
    push dword ptr [edi+EE_JIT_MODE]            /* [ebp-40] the caller's execution mode */
    push esi                                    /* [ebp-44] the arguments */
    push 0                                      /* boundary: ebp_value */
    push 0                                      /* diff */
    push ebx                                    /* jitf: the caller */
    push dword ptr [edi+EE_JIT_LAST_FRAME]      /* [ebp-60] prv */
    push eax                                    /* [ebp-64] jitframe: lastpc, the entry */
    push 0                                      /* entered: ebp_value */
    push 2                                      /* diff: JLF_ENTRY */
    push ebp
    sub dword ptr [esp], 63                     /* jitf: the jitframe, compiled */
    push ebp
    sub dword ptr [esp], 60                     /* [ebp-80] prv, the boundary */
    mov [edi+EE_JIT_LAST_FRAME], esp
    mov dword ptr [edi+EE_JIT_MODE], 1         /* EXECMODE_COMPILEDCODE */
    PUSH_WORDS
    call eax
    .globl jit_invoke_compiled_return; .hidden jit_invoke_compiled_return
jit_invoke_compiled_return:     /* where the outermost compiled frame returns to */
    /* Compiled code keeps EBX (the caller's frame), ESI (the arguments) and EDI (ee). */
    lea esp, [ebp-32]
    pop dword ptr fs:[0]
    mov ecx, [ebp-40]
    mov [edi+EE_JIT_MODE], ecx
    mov ecx, [ebp-60]
    mov [edi+EE_JIT_LAST_FRAME], ecx
    mov ecx, [ebp+12]
    movzx ecx, byte ptr [ecx+MB_CALL_SHAPE]
    and ecx, SHAPE_RESULT
    cmp byte ptr [edi+EE_EXCEPTION_KIND], 0
    jne 6f
    cmp ecx, 1                                  /* int */
    jne 5f
    mov [esi], eax
    add esi, 4
9:  mov [ebx+FRAME_OPTOP], esi
    mov eax, 1
10: mov edi, [ebp-12]
    mov esi, [ebp-8]
    mov ebx, [ebp-4]
    leave
    ret
5:  test ecx, ecx                               /* void */
    jz 9b
    cmp ecx, 3
    ja 52f                                      /* double */
    je 51f                                      /* float */
    mov [esi], eax                              /* long */
    mov [esi+4], edx
    add esi, 8
    jmp 9b
51: fstp qword ptr [ebp-64]                     /* rounded to double first, as the C++ path */
    fld qword ptr [ebp-64]
    fstp dword ptr [esi]
    add esi, 4
    jmp 9b
52: fstp qword ptr [esi]
    add esi, 8
    jmp 9b
6:  cmp ecx, 3                                  /* pending: a float or double result dropped */
    jb 61f
    fstp st(0)
61: xor eax, eax
    jmp 10b
.Linvoke_unwound:               /* an exception unwound to the record: ESP is at it */
    lea ebp, [esp+32]
    pop dword ptr fs:[0]
    fninit
    fldcw [ebp-16]
    mov edi, [ebp+20]
    mov ecx, [ebp-40]
    mov [edi+EE_JIT_MODE], ecx
    mov ecx, [ebp-60]
    mov [edi+EE_JIT_LAST_FRAME], ecx
    xor eax, eax
    jmp 10b
8:  jmp jit_invoke_compiled_c
END(jit_invokeCompiledEntryMethod)

/*
 * _lumora_gate_interpret: the gate of a method left to the interpreter jumped here with the
 * method pushed over the return address into its compiled caller, the caller's argument words
 * above (the last one lowest). Runs the method in the interpreter as jit_gate_interpret does
 * (runtime.cpp): the compiled caller linked for stack walks, the interpreter's execution
 * mode, the arguments once onto the operand stack of the innermost interpreted frame in the
 * interpreter's order, the call through the method's invoker, the result from there in EDX:EAX
 * or st(0). What this routine does not take on (long or double arguments, no interpreted frame,
 * no room on its operand stack) goes to jit_gate_interpret unchanged; an exception the method did not catch to jit_gate_interpret_threw.
 * Frame: [ebp+4] mb, [ebp+8] the return address, [ebp+12] the arguments; [ebp-4..-8] esi, edi;
 * [ebp-12] the interpreted frame; [ebp-16] the arguments' place on its operand stack; [ebp-20]
 * the caller's execution mode; [ebp-36] the caller's link. Only EAX, ECX and EDX are scratch.
 */
HELPER(_lumora_gate_interpret)
    push ebp
    mov ebp, esp
    push esi
    push edi
    mov eax, fs:[0]
    mov edi, [eax-4]                            /* ee, in front of the innermost record */
    mov esi, [ebp+4]                            /* mb */
    movzx ecx, word ptr [esi+MB_CALL_SHAPE]
    and ecx, SHAPE_KNOWN | SHAPE_WIDE_ARGS
    cmp ecx, SHAPE_KNOWN
    jne 8f
    mov eax, [edi+EE_CURRENT_FRAME]
    test eax, eax
    jz 8f
    mov edx, [eax+FRAME_OPTOP]
    test edx, edx
    jz 8f
    push eax                                    /* the interpreted frame */
    push edx                                    /* the arguments' place */
    movzx ecx, word ptr [esi+MB_ARGS_SIZE]
    lea eax, [edx+ecx*4+8]
    cmp eax, [edi+EE_STACK_LIMIT]
    ja 8f
    push dword ptr [edi+EE_JIT_MODE]            /* the caller's execution mode */
    push 0                                      /* link: ebp_value */
    push 0                                      /* diff: JLF_MACHINE */
    lea eax, [ebp+9]
    push eax                                    /* jitf: the return address slot, compiled */
    push dword ptr [edi+EE_JIT_LAST_FRAME]      /* prv */
    mov [edi+EE_JIT_LAST_FRAME], esp
    mov dword ptr [edi+EE_JIT_MODE], 0          /* EXECMODE_INTERPRETER */
    jecxz 3f
2:  push dword ptr [ebp+8+ecx*4]                /* the first argument highest */
    pop dword ptr [edx]
    add edx, 4
    loop 2b
3:  mov eax, [ebp-12]
    mov [eax+FRAME_OPTOP], edx
    test word ptr [esi+MB_ACCESS], ACC_STATIC_BIT
    jz 4f
    mov eax, [esi+MB_CLAZZ]
    mov eax, [eax+CB_CLASSOBJECT]               /* a static method's class object */
5:  movzx ecx, word ptr [esi+MB_ARGS_SIZE]
    and esp, -16
    push edi
    push ecx
    push esi
    push eax
    call [esi+MB_INVOKER]
    mov edx, [ebp-12]
    mov eax, [ebp-16]
    mov [edx+FRAME_OPTOP], eax
    mov ecx, [ebp-36]
    mov [edi+EE_JIT_LAST_FRAME], ecx
    mov ecx, [ebp-20]
    mov [edi+EE_JIT_MODE], ecx
    movzx ecx, byte ptr [esi+MB_CALL_SHAPE]
    cmp byte ptr [edi+EE_EXCEPTION_KIND], 0
    jne 7f
9:  and ecx, SHAPE_RESULT
    mov edx, [eax+4]                            /* the result's words where the arguments were */
    cmp ecx, 3                                  /* a float or double result goes back in */
    jb 6f                                       /* st(0), the compiled convention (a */
    ja 51f                                      /* signalling NaN comes back quiet, as */
    fld dword ptr [eax]                         /* returned values may) */
    jmp 6f
51: fld qword ptr [eax]
6:  mov eax, [eax]
    mov edi, [ebp-8]
    mov esi, [ebp-4]
    leave
    add esp, 4
    ret
4:  mov eax, [ebp-16]
    mov eax, [eax]                              /* the receiver */
    jmp 5b
7:  lea eax, [ebp+12]                           /* pending: on through the compiled callers */
    sub esp, 12
    push eax
    call jit_gate_interpret_threw
    mov eax, [ebp-16]                           /* when it comes back: a result of zero */
    xor ecx, ecx
    mov [eax], ecx
    mov [eax+4], ecx
    movzx ecx, byte ptr [esi+MB_CALL_SHAPE]
    jmp 9b
8:  lea esp, [ebp-8]
    pop edi
    pop esi
    pop ebp
    jmp _lumora_gate_interpret_c
END(_lumora_gate_interpret)

/*
 * jit_transfer_asm(entry, image, nwords, fp_kind, fp, result, ee, ret_slot, ebp_slot,
 * record_slot) -> 0 returned, 1 threw.
 * Continues a method in compiled code at a transfer entry with its whole frame made here: the
 * registration record of jit_enter_compiled_asm (same frame, same ways back), then the frame
 * image below it (word 0 lowest: the body's stack pointer), whose word ret_slot gets the
 * return address of the outermost compiled frame, word ebp_slot (when not negative) this
 * routine's EBP for the method's epilog to restore, and word record_slot (when not negative)
 * the link of the frame's own registration record, which becomes the innermost one.
 */
HELPER(jit_transfer_asm)
    COMPILED_ENTRY_PROLOG jit_enter_compiled_unwound
    mov ecx, [ebp+16]
    lea edx, [ecx*4]
    sub esp, edx
    mov esi, [ebp+12]
    mov edi, esp
    cld
    rep movsd
    mov ecx, [ebp+36]
    call 6f
6:  pop eax
    lea eax, [eax+(jit_enter_compiled_return-6b)]
    mov [esp+ecx*4], eax
    mov ecx, [ebp+40]
    test ecx, ecx
    js 1f
    mov [esp+ecx*4], ebp
1:  mov ecx, [ebp+44]
    test ecx, ecx
    js 2f
    lea edx, [esp+ecx*4]
    mov eax, fs:[0]
    mov [edx], eax
    mov fs:[0], edx
2:  jmp dword ptr [ebp+8]
END(jit_transfer_asm)

    .section .note.GNU-stack,"",@progbits
